// A private CUPS scheduler for host tests: its own folders and socket, one
// queue whose only filter hands the document on unchanged to a file, and
// writes down the copies and options the job arrived with.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './host';

export interface PrintServer {
  /** For CUPS_SERVER: the scheduler's socket. */
  socket: string;
  printer: string;
  /** Where the printed document lands, byte for byte as the queue got it. */
  output: string;
  /** The copies and the options of the last job, as the filter saw them. */
  job(): { copies: string; options: string } | null;
  /** Has the queue turn every new job away, as a stopped or full printer does. */
  refuseJobs(): Promise<void>;
  /** Ends the scheduler, then removes its folders (it writes them until it has gone). */
  stop(): Promise<void>;
}

const PRINTER = 'folio-pdf';

function ppd(filter: string) {
  return `*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FOLIO.PPD"
*Manufacturer: "Folio"
*Product: "(Folio)"
*ModelName: "Folio PDF file"
*ShortNickName: "Folio PDF file"
*NickName: "Folio PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter: "application/pdf 0 ${filter}"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
`;
}

export async function startPrintServer(): Promise<PrintServer> {
  const root = mkdtempSync(join(tmpdir(), 'folio-cups-'));
  const at = (...parts: string[]) => join(root, ...parts);
  for (const sub of ['conf/ppd', 'spool', 'tmp', 'cache', 'state', 'log', 'out', 'filter']) mkdirSync(at(sub), { recursive: true });
  // The scheduler runs filters as its own user, who must reach them and
  // write the output folder.
  chmodSync(root, 0o755);
  chmodSync(at('out'), 0o777);
  const filter = at('filter', 'passthrough');
  writeFileSync(
    filter,
    `#!/bin/sh\nprintf '%s\\n%s\\n' "$4" "$5" > ${at('out', 'job.txt')}\nif [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi\n`,
    { mode: 0o755 },
  );
  writeFileSync(
    at('cups-files.conf'),
    [
      `ServerRoot ${at('conf')}`,
      `RequestRoot ${at('spool')}`,
      `TempDir ${at('tmp')}`,
      `CacheDir ${at('cache')}`,
      `StateDir ${at('state')}`,
      `AccessLog ${at('log', 'access_log')}`,
      `ErrorLog ${at('log', 'error_log')}`,
      `PageLog ${at('log', 'page_log')}`,
      `Printcap ${at('state', 'printcap')}`,
      'FileDevice Yes',
      '',
    ].join('\n'),
  );
  const socket = at('cups.sock');
  writeFileSync(at('conf', 'cupsd.conf'), `Listen ${socket}\nBrowsing No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n`);
  const output = at('out', 'printed.pdf');
  writeFileSync(
    at('conf', 'printers.conf'),
    `<DefaultPrinter ${PRINTER}>\nInfo Folio test\nDeviceURI file://${output}\nState Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n`,
  );
  writeFileSync(at('conf', 'ppd', `${PRINTER}.ppd`), ppd(filter));

  const daemon: ChildProcess = spawn('cupsd', ['-f', '-c', at('conf', 'cupsd.conf'), '-s', at('cups-files.conf')], { stdio: 'ignore' });
  let running = true;
  const exited = new Promise<void>((resolve) => {
    const gone = () => {
      running = false;
      resolve();
    };
    daemon.once('exit', gone);
    // Not installed: no exit follows.
    daemon.once('error', gone);
  });
  const stop = async () => {
    if (running) {
      daemon.kill('SIGTERM');
      await exited;
    }
    rmSync(root, { recursive: true, force: true });
  };
  try {
    await waitFor(
      () =>
        new Promise<boolean>((resolve) =>
          execFile('lpstat', ['-p', PRINTER], { env: { ...process.env, CUPS_SERVER: socket } }, (error) => resolve(!error)),
        ),
      'the print server',
    );
  } catch (error) {
    await stop();
    throw error;
  }
  const jobFile = at('out', 'job.txt');
  const admin = (command: string, args: string[]) =>
    new Promise<void>((resolve, reject) =>
      execFile(command, args, { env: { ...process.env, CUPS_SERVER: socket } }, (error) => (error ? reject(error) : resolve())),
    );
  return {
    socket,
    printer: PRINTER,
    output,
    job: () => {
      if (!existsSync(jobFile)) return null;
      const [copies, options] = readFileSync(jobFile, 'utf8').split('\n');
      return { copies, options };
    },
    refuseJobs: () => admin('cupsreject', ['-r', 'Out of paper', PRINTER]),
    stop,
  };
}
