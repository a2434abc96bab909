// A run of the program on a whole input, as a command with its input redirected from a file:
// plain mode, standard output and standard error kept apart. The tests compare what it gives
// with the native program's transcripts.

function joined(chunks) {
  const bytes = new Uint8Array(chunks.reduce((total, chunk) => total + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// Resolves with { status, stdout, stderr } (the streams as Uint8Arrays); args: the program's
// arguments.
export function runTranscript(createVarnosk, compiled, input, args = []) {
  const bytes = new TextEncoder().encode(input);
  let offset = 0;
  const streams = { 1: [], 2: [] };
  const encoder = new TextEncoder();
  return new Promise((resolve, reject) => {
    const host = {
      isTerminal: () => false,
      write: (descriptor, chunk) => {
        (streams[descriptor] || streams[2]).push(chunk);
        return 0;
      },
      read: (descriptor, size) => {
        const chunk = bytes.subarray(offset, offset + size);
        offset += chunk.length;
        return chunk;
      },
      question: () => {},
      failed: (error) => reject(error),
    };
    createVarnosk({
      varnoskHost: host,
      thisProgram: 'varnosk',
      arguments: args,
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance), reject);
        return {};
      },
      print: () => {},
      printErr: (text) => streams[2].push(encoder.encode(`${text}\n`)),
      onExit: (status) =>
        resolve({ status, stdout: joined(streams[1]), stderr: joined(streams[2]) }),
    }).catch(reject);
  });
}
