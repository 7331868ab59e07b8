// Aides des essais de codes.html dans Chromium : un faux dépôt public (page.route) servi depuis
// tests/web/depot (écrit par le générateur des codes), et l'ouverture de la page.
'use strict';
const fs = require('fs');
const path = require('path');

const DEPOT = 'https://depot.ordalis.page/Ordalis-Codes/';
const DOSSIER_DEPOT = path.join(__dirname, 'depot');

// reponses : chemin sous le dépôt → { status, body, delai } ; les autres chemins viennent du dossier.
// Rend le journal des chemins demandés.
async function fauxDepot(page, reponses = {}) {
  const demandes = [];
  await page.route(DEPOT + '**', async route => {
    const chemin = route.request().url().slice(DEPOT.length);
    demandes.push(chemin);
    const r = reponses[chemin];
    if (r && r.delai) await new Promise(ok => setTimeout(ok, r.delai));
    if (r) { await route.fulfill({ status: r.status || 200, body: typeof r.body === 'string' ? r.body : JSON.stringify(r.body) }); return; }
    const fichier = path.join(DOSSIER_DEPOT, chemin);
    if (!fichier.startsWith(DOSSIER_DEPOT + path.sep) || !fs.existsSync(fichier)) { await route.fulfill({ status: 404, body: 'introuvable' }); return; }
    await route.fulfill({ status: 200, contentType: 'application/json', body: fs.readFileSync(fichier) });
  });
  return demandes;
}

// Ouvre codes.html<suite> ; `stockage` est posé dans localStorage avant le premier chargement.
async function ouvrirCodes(nav, suite = '', { stockage = {}, depot = {}, avant } = {}) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 900 }, serviceWorkers: 'block' });
  const demandes = await fauxDepot(page, depot);
  await page.addInitScript((s) => {
    if (!/^https?:$/.test(location.protocol) || sessionStorage.getItem('essai-pose')) return;
    sessionStorage.setItem('essai-pose', '1');
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  }, stockage);
  if (avant) await avant(page);
  await page.goto(nav.base + 'codes.html' + suite);
  await page.waitForFunction(() => !!window.OrdalisBibliotheque && !!window.CodesArticles);
  return { page, demandes };
}

const annonce = page => page.locator('.commun-annonce').textContent();
// Le titre et la ligne de l'en-tête, séparés par une fin de ligne.
const entete = async page => (await page.locator('#biblioContenu > .b-tete').innerText()).replace(/\n+/g, '\n').trim();

module.exports = { DEPOT, DOSSIER_DEPOT, fauxDepot, ouvrirCodes, annonce, entete };
