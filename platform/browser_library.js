// The host calls of platform/browser.cpp, linked into the program's JavaScript (--js-library).
// The host is Module.varnoskHost, given by whoever starts the program (the page, the node
// launcher):
//   isTerminal(descriptor)    whether the descriptor is a terminal
//   write(descriptor, bytes)  shows or writes a Uint8Array; 0 or an errno
//   read(descriptor, size)    at most size bytes as a Uint8Array (empty: the end of input),
//                             "interrupt" for the break key, or a Promise of either
//   question(text)            the question that the next line read answers
//   pass(event)               optional: "begins" when a pass begins, "ends" when it has
//                             ended (by its last result or by a fault)
//   result(field, text)       optional: a result of the pass under way, its field's name as
//                             the records name it and its digits as printed, or a name
// A read that has to wait unwinds the program through Asyncify and resumes it with the bytes.
// The program's exit status then reaches the host through exit(), as it would without waits.

mergeInto(LibraryManager.library, {
    varnosk_host_write: function(
        descriptor, bytes,
        size) { return Module.varnoskHost.write(descriptor, HEAPU8.slice(bytes, bytes + size)); },

    varnosk_host_is_terminal: function(
        descriptor) { return Module.varnoskHost.isTerminal(descriptor) ? 1 : 0; },

    varnosk_host_question: function(
        descriptor, text, size) { Module.varnoskHost.question(UTF8ToString(text, size)); },

    varnosk_host_pass: function(descriptor, begins) {
        if (Module.varnoskHost.pass) {
            Module.varnoskHost.pass(begins ? 'begins' : 'ends');
        }
    },

    varnosk_host_result: function(descriptor, field, fieldSize, text, textSize) {
        if (Module.varnoskHost.result) {
            Module.varnoskHost.result(UTF8ToString(field, fieldSize), UTF8ToString(text, textSize));
        }
    },

    varnosk_host_read__deps: ['$Asyncify', 'exit'],
    varnosk_host_read: function(descriptor, buffer, size) {
        function deliver(got) {
            if (got === 'interrupt') {
                return -2;
            }
            if (!(got instanceof Uint8Array)) {
                return -1;
            }
            HEAPU8.set(got, buffer);
            return got.length;
        }
        // Resumed after a wait, Asyncify calls this again to take the value that the wait
        // delivered: the host is not asked a second time, or it would take the next line too.
        if (Asyncify.state === Asyncify.State.Rewinding) {
            return Asyncify.handleSleep(function() {});
        }
        var got;
        try {
            got = Module.varnoskHost.read(descriptor, size);
        } catch (error) {
            return -1;
        }
        if (!got || typeof got.then !== 'function') {
            return deliver(got);
        }
        // main, resumed after a wait, returns into Asyncify rather than into the caller that
        // started it: its status is passed on to exit() here.
        if (!Asyncify.asyncPromiseHandlers) {
            Asyncify.asyncPromiseHandlers = {
                resolve: function(status) {
                    try {
                        exit(status);
                    } catch (thrown) {
                        if (!(thrown instanceof ExitStatus)) {
                            throw thrown;
                        }
                    }
                },
                reject: function(thrown) {
                    if (!(thrown instanceof ExitStatus) && Module.varnoskHost.failed) {
                        Module.varnoskHost.failed(thrown);
                    }
                },
            };
        }
        return Asyncify.handleSleep(function(wakeUp) {
            got.then(function(value) { wakeUp(deliver(value)); }, function() { wakeUp(-1); });
        });
    },
});
