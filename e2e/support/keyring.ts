import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';

export interface SessionKeyring {
  /** What a process needs to reach the bus and the keyring. */
  env: Record<string, string>;
  stop(): void;
}

/**
 * A private session bus with an unlocked gnome-keyring for the temporary
 * `home`, so the host's keychain commands work without touching a real one.
 */
export async function startKeyring(home: string): Promise<SessionKeyring> {
  const base = {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_RUNTIME_DIR: join(home, 'runtime'),
  };
  const bus: ChildProcess = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    env: { ...process.env, ...base },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise<string>((resolve, reject) => {
    let text = '';
    bus.stdout!.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(text.trim());
    });
    bus.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
  });
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  const keyringEnv = { ...process.env, ...env };
  // The daemon forks and keeps its output open: never wait on its pipes.
  spawnSync('gnome-keyring-daemon', ['--unlock', '--components=secrets'], {
    env: keyringEnv,
    input: 'pw',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  spawnSync('gnome-keyring-daemon', ['--start', '--components=secrets'], {
    env: keyringEnv,
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const daemonPid = Number(
    /uint32 (\d+)/.exec(
      execFileSync(
        'dbus-send',
        [
          '--session',
          '--print-reply',
          '--dest=org.freedesktop.DBus',
          '/',
          'org.freedesktop.DBus.GetConnectionUnixProcessID',
          'string:org.freedesktop.secrets',
        ],
        { env: keyringEnv, encoding: 'utf8' },
      ),
    )?.[1],
  );
  return {
    env,
    stop() {
      if (daemonPid) {
        try {
          process.kill(daemonPid, 'SIGTERM');
        } catch {
          // Already gone with its bus.
        }
      }
      bus.kill('SIGTERM');
    },
  };
}
