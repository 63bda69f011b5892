// The module's standard streams and its console, as the host gives them:
// the page's terminal (Module.terminal, set by the page) or, under node,
// the process's own file descriptors. The C library's buffering stays as
// it is; every write it hands over goes straight out, so a prompt is on
// screen before the read that follows it.
mergeInto(LibraryManager.library, {
  // The parts a read or a write is given, as views of the module's memory.
  $ioVectors: function (iov, iovcnt) {
    const parts = [];
    for (let i = 0; i < iovcnt; i++) {
      const base = HEAPU32[(iov + i * 8) >> 2];
      parts.push(HEAPU8.subarray(base, base + HEAPU32[(iov + i * 8 + 4) >> 2]));
    }
    return parts;
  },

  // A descriptor left non-blocking by whoever opened it: a read or a write
  // that cannot go on at once waits a little before it tries again.
  $pauseBeforeRetry: function () {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
  },

  // The C library's own streams are used, not emscripten's file system.
  fd_write__postset: '',
  fd_write__deps: ['$ERRNO_CODES', '$ioVectors', '$pauseBeforeRetry'],
  fd_write: function (fd, iov, iovcnt, pnum) {
    const parts = ioVectors(iov, iovcnt);
    const all = new Uint8Array(parts.reduce((length, part) => length + part.length, 0));
    let at = 0;
    for (const part of parts) { all.set(part, at); at += part.length; }
    if (Module['terminal']) {
      if (fd !== 1 && fd !== 2) return ERRNO_CODES.EBADF;
      Module['terminal'].write(all);
    } else {
      const fs = require('fs');
      let done = 0;
      while (done < all.length) {
        try {
          done += fs.writeSync(fd, all, done, all.length - done);
        } catch (e) {
          if (e.code === 'EAGAIN') {
            pauseBeforeRetry();
            continue;
          }
          return ERRNO_CODES[e.code] || ERRNO_CODES.EIO;
        }
      }
    }
    HEAPU32[pnum >> 2] = all.length;
    return 0;
  },

  // In the page a read waits for the terminal's next line (an empty one is
  // the end of input); under node it is the process's own read.
  fd_read__deps: ['$ERRNO_CODES', '$ioVectors', '$pauseBeforeRetry'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    const deliver = (bytes) => {
      let done = 0;
      for (const part of ioVectors(iov, iovcnt)) {
        if (done >= bytes.length) break;
        const piece = bytes.subarray(done, done + part.length);
        part.set(piece);
        done += piece.length;
      }
      HEAPU32[pnum >> 2] = done;
      return 0;
    };
    const room = ioVectors(iov, iovcnt).reduce((length, part) => length + part.length, 0);
    if (Module['terminal']) {
      if (fd !== 0) return ERRNO_CODES.EBADF;
      return Asyncify.handleAsync(async () => deliver(await Module['terminal'].read(room)));
    }
    const fs = require('fs');
    const buffer = new Uint8Array(room);
    for (;;) {
      try {
        return deliver(buffer.subarray(0, fs.readSync(fd, buffer, 0, room, null)));
      } catch (e) {
        if (e.code === 'EAGAIN') {
          pauseBeforeRetry();
          continue;
        }
        return ERRNO_CODES[e.code] || ERRNO_CODES.EIO;
      }
    }
  },

  // Closing standard output ends nothing the host could lose: every byte
  // was handed over by fd_write already.
  fd_close: function (fd) { return 0; },

  fraction_wait_for_key: function () {
    if (!Module['terminal']) return;
    return Asyncify.handleAsync(() => Module['terminal'].waitForKey());
  },

  fraction_is_terminal: function (fd) {
    if (Module['terminal']) return fd <= 2 ? 1 : 0;
    return require('tty').isatty(fd) ? 1 : 0;
  },
});
