#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnv final
{
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    Q_DISABLE_COPY_MOVE(ScopedEnv)

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};
