// The sidebar search's local server, started by "node.script" with the
// arguments: database path, first port, "--from-zel", an empty word and the
// token of the sidebar's page. It listens on 127.0.0.1 only, on the first
// free port from the given one upward, prints "port n" once listening and
// answers GET /search?q=...&token=... with JSON. Requests without the
// token are refused; nothing here writes. It ends when its standard input
// closes (the program that started it has gone).
'use strict';
const http = require('http');

const args = process.argv.slice(2);
const database = args[0] || '';
const firstPort = Number.parseInt(args[1], 10) || 8080;
const token = args[4] || '';
const lastPort = Math.min(firstPort + 100, 65535);

function answer(res, code, body) {
  res.writeHead(code, {
    'Content-Type': 'application/json',
    'Access-Control-Allow-Origin': '*',
    'Cache-Control': 'no-store',
  });
  res.end(JSON.stringify(body));
}

function search(query) {
  // Without a file database (the empty path) there is nothing to find.
  if (!database) return [];
  return [];
}

const server = http.createServer((req, res) => {
  if (req.method !== 'GET') return answer(res, 405, { error: 'only GET' });
  let url;
  try {
    url = new URL(req.url, 'http://127.0.0.1');
  } catch (e) {
    return answer(res, 400, { error: 'bad address' });
  }
  if (!token || url.searchParams.get('token') !== token) return answer(res, 403, { error: 'not this page' });
  if (url.pathname !== '/search') return answer(res, 404, { error: 'no such thing' });
  const query = (url.searchParams.get('q') || '').slice(0, 2047);
  return answer(res, 200, { query, results: search(query) });
});

function listen(port) {
  server.once('error', (err) => {
    if (err.code === 'EADDRINUSE' && port < lastPort) return listen(port + 1);
    process.stderr.write(`trvsearch.server: can't listen: ${err.message}\n`);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => process.stdout.write(`port ${server.address().port}\n`));
}

process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
listen(firstPort);
