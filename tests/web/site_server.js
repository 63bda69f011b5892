'use strict';
// A static web server as a school might have one, on a loopback port: a
// folder's files under a path of the server's, with nothing but their
// type and length (no caching headers, no service-worker headers). It can
// be stopped and started again on the same port, which keeps the site's
// origin and so its service worker and store, and can be switched to
// another folder, as a teacher who copies a new version over the old.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

class SiteServer {
  constructor(under) {
    this.under = under;     // '/school/fractions/'
    this.folder = null;
    this.port = 0;
    this.server = null;
    this.sockets = new Set();
    this.served = [];       // the paths asked for, in order
  }

  get url() { return `http://127.0.0.1:${this.port}${this.under}`; }

  serve(folder) { this.folder = folder; }

  answer(request, response) {
    const asked = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    this.served.push(asked);
    let file = null;
    if (asked.startsWith(this.under)) {
      const name = asked.slice(this.under.length) || 'index.html';
      if (!name.includes('/') && !name.startsWith('.')) file = path.join(this.folder, name);
    }
    if (!file || !fs.existsSync(file)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const bytes = fs.readFileSync(file);
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Content-Length': bytes.length });
    response.end(request.method === 'HEAD' ? undefined : bytes);
  }

  async start() {
    this.server = http.createServer((request, response) => this.answer(request, response));
    this.server.on('connection', (socket) => {
      this.sockets.add(socket);
      socket.on('close', () => this.sockets.delete(socket));
    });
    await new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.port, '127.0.0.1', resolve);
    });
    this.port = this.server.address().port;
  }

  // Gone as a network that is down: every connection, kept-alive ones too.
  async stop() {
    if (!this.server) return;
    const closed = new Promise((resolve) => this.server.close(resolve));
    for (const socket of this.sockets) socket.destroy();
    await closed;
    this.server = null;
  }
}

module.exports = { SiteServer };
