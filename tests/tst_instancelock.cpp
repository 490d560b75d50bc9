/*
 * Checks that a lock file admits one holder, even between two objects of the same process. The
 * lock must therefore belong to the opened file: POSIX record locks belong to the process and
 * would admit both.
 */
#include "platform/instancelock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

using folio::InstanceLock;

TEST(InstanceLock, HasOneHolderAtATimeUntilItGoes)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("instance.lock"));
    auto openedFirst = InstanceLock::open(path);
    auto openedSecond = InstanceLock::open(path);
    ASSERT_TRUE(openedFirst && openedSecond);
    // Optional, so the holder can be destroyed midway.
    std::optional<InstanceLock> first(std::move(*openedFirst));
    InstanceLock second(std::move(*openedSecond));

    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->isLocked());
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());
    first.reset();
    EXPECT_TRUE(second.tryLock());

    // open() does not create missing directories.
    const auto missing = InstanceLock::open(temp.filePath(QStringLiteral("gone/instance.lock")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
}

} // namespace
