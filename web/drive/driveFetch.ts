import { DRIVE_MESSAGES } from './constants';
import { driveSettings } from './driveSettings';

function timeoutError(): Error {
  return new Error(DRIVE_MESSAGES.timeout);
}

function interruptedError(): Error {
  return new Error(DRIVE_MESSAGES.interrupted);
}

const BODY_READERS = ['arrayBuffer', 'blob', 'formData', 'json', 'text'] as const;
// Statuses whose responses cannot be rebuilt with a body.
const NULL_BODY_STATUSES = new Set([101, 204, 205, 304]);

/**
 * The response again, its body read through the same time-out: the timer
 * ends when the body has been read, failed or been cancelled. A body that
 * breaks off fails with a sentence of its own rather than the engine's.
 */
function guardBody(response: Response, signal: AbortSignal, settle: () => void): Response {
  const reader = response.body!.getReader();
  let broken = false;
  const body = new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        const { done, value } = await reader.read();
        if (done) {
          settle();
          controller.close();
        } else {
          controller.enqueue(value);
        }
      } catch {
        settle();
        broken = true;
        controller.error(signal.aborted ? timeoutError() : interruptedError());
      }
    },
    cancel(reason) {
      settle();
      return reader.cancel(reason);
    },
  });
  const guarded = new Response(body, {
    status: response.status,
    statusText: response.statusText,
    headers: response.headers,
  });
  // Chromium turns any error of a body stream into "Failed to fetch" when the
  // body is read whole; give the time-out and the break their own messages
  // there too. Other failures, such as a body that is no JSON, pass unchanged.
  for (const name of BODY_READERS) {
    const read = guarded[name].bind(guarded) as () => Promise<unknown>;
    Object.defineProperty(guarded, name, {
      value: async () => {
        try {
          return await read();
        } catch (error) {
          if (signal.aborted) throw timeoutError();
          throw broken ? interruptedError() : error;
        }
      },
    });
  }
  return guarded;
}

/**
 * Every request to the provider and to Drive. Resolves with any HTTP answer;
 * the time-out covers the answer and the reading of its body, since a
 * stalled body would otherwise hold the one sync run for ever. A time-out or
 * an abort rejects with the time-out sentence, an answer that breaks off
 * with the interrupted-transfer sentence, other failures unchanged.
 */
export async function driveFetch(
  url: string,
  options: RequestInit = {},
  timeoutMs: number = driveSettings().requestTimeout,
): Promise<Response> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const own = options.signal;
  if (own) {
    if (own.aborted) controller.abort();
    else own.addEventListener('abort', () => controller.abort(), { once: true });
  } else {
    timer = setTimeout(() => controller.abort(), timeoutMs);
  }
  const settle = () => clearTimeout(timer);
  let response: Response;
  try {
    response = await fetch(url, { ...options, signal: controller.signal });
  } catch (error) {
    settle();
    throw controller.signal.aborted ? timeoutError() : error;
  }
  if (!response.body || NULL_BODY_STATUSES.has(response.status)) {
    settle();
    return response;
  }
  return guardBody(response, controller.signal, settle);
}
