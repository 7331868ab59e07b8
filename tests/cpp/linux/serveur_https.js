// A loopback HTTPS server for the update-check tests: serves the files of a folder, never answers
// /lent, and redirects /vers-http to plain http. Prints its port on the first line of stdout.
'use strict';
const https = require('https');
const fs = require('fs');
const path = require('path');

const [certificat, cle, racine] = process.argv.slice(2);
const serveur = https.createServer({ cert: fs.readFileSync(certificat), key: fs.readFileSync(cle) }, (req, res) => {
  const url = new URL(req.url, 'https://127.0.0.1');
  if (url.pathname === '/lent') return;  // accepted, never answered
  if (url.pathname === '/vers-http') {
    res.writeHead(302, { Location: `http://127.0.0.1:${serveur.address().port}/Ordalis-Site/logiciels/version.json` });
    res.end();
    return;
  }
  const chemin = path.join(racine, path.normalize(url.pathname));
  fs.readFile(chemin, (err, octets) => {
    if (err) { res.writeHead(404); res.end('absent'); return; }
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(octets);
  });
});
serveur.listen(0, '127.0.0.1', () => console.log(serveur.address().port));
