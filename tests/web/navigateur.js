// The web edition in a real browser: serves pages/ on loopback and drives Debian's Chromium
// through playwright-core. Each test file calls ouvrirNavigateur() once and fermer() at the end.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const RACINE_PAGES = path.resolve(__dirname, '..', '..', 'pages');
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.webp': 'image/webp', '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8', '.webmanifest': 'application/manifest+json', '.gz': 'application/gzip',
};

function servir(racine = RACINE_PAGES) {
  // pages/donnees.js is joined from its fragments: the browser always gets their latest state.
  if (racine === RACINE_PAGES) require('../../tools/gen-donnees.js').joindre();
  const serveur = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const chemin = path.normalize(path.join(racine, rel));
    if (!chemin.startsWith(racine + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(chemin, (err, octets) => {
      if (err) { res.writeHead(404); res.end('introuvable'); return; }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(chemin)] || 'application/octet-stream' });
      res.end(octets);
    });
  });
  return new Promise(resolve => serveur.listen(0, '127.0.0.1', () => {
    resolve({ serveur, base: `http://127.0.0.1:${serveur.address().port}/` });
  }));
}

// Zezevovovo keeps its names on the namespaces of its folders (sjRegistres.renderCtr…); the tests, the
// bench and the screenshots reach them by name, as before, through accessors that this script puts on
// window once the page's scripts have run. The page itself never reads them there. A name that a test
// put on window before the load gives way to the page's, as when the page published its names there;
// the browser's own names stay.
const ESPACES_DILIGENCES = Object.values(require('../../tools/gen-diligences.js').ESPACES);
const MIROIR_DILIGENCES = `(() => {
  const natifs = new Set();
  for (let o = window; o; o = Object.getPrototypeOf(o)) Object.getOwnPropertyNames(o).forEach((n) => natifs.add(n));
  const miroir = () => {
    for (const espace of ${JSON.stringify(ESPACES_DILIGENCES)}) {
      const objet = window[espace];
      if (!objet) continue;
      for (const nom of Object.getOwnPropertyNames(objet)) {
        if (natifs.has(nom)) continue;
        Object.defineProperty(window, nom, { get: () => objet[nom], set: (v) => { objet[nom] = v; }, configurable: true });
      }
    }
  };
  document.addEventListener('DOMContentLoaded', miroir);
  addEventListener('load', miroir);
})();`;

async function ouvrirNavigateur(options = {}) {
  const { serveur, base } = await servir(options.racine);
  const navigateur = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  async function nouvellePage(opts = {}) {
    const contexte = await navigateur.newContext({ locale: 'fr-FR', timezoneId: 'Europe/Paris', ...opts });
    await contexte.addInitScript(MIROIR_DILIGENCES);
    const page = await contexte.newPage();
    page.on('pageerror', e => { page.erreurs = (page.erreurs || []).concat(String(e)); });
    return page;
  }
  async function fermer() {
    await navigateur.close();
    await new Promise(r => serveur.close(r));
  }
  return { base, navigateur, nouvellePage, fermer };
}

// Zezevovovo's start-up opens the profile, then a timer redraws every screen (dashboard included):
// a test that replaces the data and draws it must wait until that redraw is over. The "alerts seen"
// key is written during the redraw, and what follows it in the same timer is synchronous.
async function demarrageFini(page) {
  await page.waitForFunction(() => {
    const pid = window.sjProfils?._pfActive;
    return !!pid && localStorage.getItem('sjp-' + pid + '-alertes-vues') !== null;
  }, null, { timeout: 10000 });
}

// Before Zezevovovo's first load only (a reload keeps what the page wrote): an empty store holding one
// unprotected profile, its data, and the other keys given (name → text).
function semerProfil(page, pid, db, cles = {}) {
  return page.addInitScript(([pid, db, cles]) => {
    if (sessionStorage.getItem('essai')) return;
    sessionStorage.setItem('essai', '1');
    localStorage.clear();
    localStorage.setItem('sj-profiles', JSON.stringify([{ id: pid, name: 'Camille Roux', role: 'Juriste', color: '#2E5090', pin: '' }]));
    localStorage.setItem('sj-last-pf', pid);
    localStorage.setItem('sjp-' + pid + '-data', JSON.stringify(db));
    for (const [cle, valeur] of Object.entries(cles)) localStorage.setItem(cle, valeur);
  }, [pid, db, cles]);
}

// Les trois tailles où l'on regarde chaque écran : fenêtre, fenêtre minimale du bureau, téléphone.
const TAILLES_ECRANS = [[1280, 860], [860, 560], [390, 844]];

module.exports = { ouvrirNavigateur, servir, RACINE_PAGES, demarrageFini, semerProfil, TAILLES_ECRANS };
