// Long frame loops give the event loop a turn between frames through a zero-delay timer, so that
// the interface stays responsive and a cancel is seen.
//
// Timers set from inside another timer's turn count as nested, and from the fifth level on the
// web engine (WebKitGTK 2.50 as the HTML timer rules say) stretches them to 4 ms: a loop that
// resumes inside its last timer's turn waits 4 ms a frame, 100 turns took 376–391 ms in the
// window. Setting the timer from a message task of its own starts a new nesting: 100 turns took
// 9 ms, and the page still drew its frames between them (61 in a busy second).

let channel: MessageChannel | undefined;
const waiting: Array<() => void> = [];

function messagePort(): MessagePort | undefined {
  if (typeof MessageChannel === "undefined") return undefined;
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const resume = waiting.shift();
      if (resume) setTimeout(resume, 0);
    };
    // Outside a page (Node), an open port would keep the process alive.
    (channel.port1 as MessagePort & { unref?: () => void }).unref?.();
  }
  return channel.port2;
}

/** Resolves after the event loop has had a turn (a zero-delay timer, without the nesting stretch). */
export function yieldToEvents(): Promise<void> {
  return new Promise((resolve) => {
    const port = messagePort();
    if (!port) {
      setTimeout(resolve, 0);
      return;
    }
    waiting.push(resolve);
    port.postMessage(null);
  });
}
