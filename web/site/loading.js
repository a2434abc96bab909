// The program's large files (the terminal, the module's JavaScript and its WebAssembly) fetched
// by the page itself, so that the bytes received can be shown while they arrive: on a slow link
// they take seconds, which a page that only waited would spend as a blank black box.

// Fetches every file at once; progress(received, total) after each piece of any, total being
// null while a file's length is unknown (a compressed answer, or no length given); started: the
// fetches already under way, by name (the page's head starts them). Resolves to the bytes of
// each, in order; rejects with the name of a file that is missing.
export async function fetchAll(names, progress = () => {}, started = {}) {
  const received = names.map(() => 0);
  const lengths = names.map(() => null);
  const tell = () => {
    const total = lengths.every((length) => length !== null)
      ? lengths.reduce((sum, length) => sum + length, 0) : null;
    const got = received.reduce((sum, bytes) => sum + bytes, 0);
    progress(got, total !== null && got <= total ? total : null);
  };
  return Promise.all(names.map(async (name, at) => {
    const response = await (started[name] || fetch(name));
    if (!response.ok) {
      throw new Error(`the file ${name} is missing (HTTP ${response.status})`);
    }
    const length = Number(response.headers.get('Content-Length'));
    const encoded = response.headers.get('Content-Encoding');
    lengths[at] = length > 0 && (!encoded || encoded === 'identity') ? length : null;
    if (!response.body || !response.body.getReader) {
      const whole = new Uint8Array(await response.arrayBuffer());
      received[at] = whole.length;
      tell();
      return whole;
    }
    const reader = response.body.getReader();
    const pieces = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      pieces.push(value);
      received[at] += value.length;
      tell();
    }
    const whole = new Uint8Array(received[at]);
    let offset = 0;
    for (const piece of pieces) {
      whole.set(piece, offset);
      offset += piece.length;
    }
    return whole;
  }));
}

// Runs a classic script from its bytes, as a script element would from its file.
export function runScript(bytes) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => {
      URL.revokeObjectURL(url);
      resolve();
    };
    script.onerror = () => reject(new Error('a script of the page could not be run'));
    document.head.append(script);
  });
}

// The page's notice of the loading, its words put in status (a live region, always there, so
// that a screen reader says them) with its bar: shown only once the loading has lasted more than
// a moment, gone when done.
export function loadingNotice(status, bar, { afterMs = 400 } = {}) {
  let shown = false;
  let last = { received: 0, total: null };
  const draw = () => {
    if (last.total === null) {
      bar.removeAttribute('value'); // still going, how far unknown
    } else {
      bar.max = last.total;
      bar.value = last.received;
    }
  };
  const timer = setTimeout(() => {
    shown = true;
    status.classList.add('shown');
    bar.hidden = false;
    status.querySelector('.loading-words').textContent = 'Loading varnosk…';
    draw();
  }, afterMs);
  return {
    progress(received, total) {
      last = { received, total };
      if (shown) {
        draw();
      }
    },
    done() {
      clearTimeout(timer);
      status.classList.remove('shown');
      bar.hidden = true;
      status.querySelector('.loading-words').textContent = '';
    },
    shown: () => shown,
  };
}
