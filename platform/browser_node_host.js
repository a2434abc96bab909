// The host of platform/browser.cpp under node, when the starter gives none: the process's own
// standard streams, read and written synchronously (no read ever waits through Asyncify).
if (typeof process === 'object' && typeof require === 'function' && !Module.varnoskHost) {
    Module.varnoskHost = (function() {
        var fs = require('fs');
        var tty = require('tty');
        var errnos = require('os').constants.errno;
        function errnoOf(error) { return errnos[error.code] || errnos.EIO; }
        return {
            isTerminal: function(descriptor) { return tty.isatty(descriptor); },
            write: function(descriptor, bytes) {
                try {
                    for (var done = 0; done < bytes.length;) {
                        done += fs.writeSync(descriptor, bytes, done, bytes.length - done);
                    }
                    return 0;
                } catch (error) {
                    return errnoOf(error);
                }
            },
            read: function(descriptor, size) {
                var buffer = new Uint8Array(size);
                for (;;) {
                    try {
                        return buffer.subarray(0, fs.readSync(descriptor, buffer, 0, size, null));
                    } catch (error) {
                        if (error.code === 'EOF') {
                            return buffer.subarray(0, 0);
                        }
                        if (error.code !== 'EAGAIN') {
                            return null;
                        }
                    }
                }
            },
            question: function() {},
        };
    })();
}
