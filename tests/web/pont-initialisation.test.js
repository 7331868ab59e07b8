// Le script d'initialisation du shell (shell/pont/scripts/initialisation.js) dans Chromium, avec un
// pont factice qui note les appels : téléchargements blob:/data:, liens https, window.open.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { ouvrirNavigateur } = require('./navigateur.js');

const SCRIPT = fs.readFileSync(path.join(__dirname, '..', '..', 'shell', 'pont', 'scripts', 'initialisation.js'), 'utf8');
const ADRESSE = 'http://essai.localhost/page.html';
// connect-src sans data: comme la politique de l'application : fetch('data:…') y est refusé.
const POLITIQUE = "default-src 'self' 'unsafe-inline' blob: data:; connect-src 'self' blob:";

// Le pont factice : `reponse` dit comment répondre à enregistrer ('vrai', 'faux' ou un texte d'erreur).
function pontFactice(reponse) {
  window.appels = [];
  window.ordalisNatif = {
    invoke(commande, args, options) {
      window.appels.push({
        commande,
        octets: args instanceof Uint8Array ? Array.from(args) : null,
        args: args instanceof Uint8Array ? null : args,
        options: options || null,
      });
      if (commande !== 'enregistrer') return Promise.resolve(null);
      if (reponse === 'vrai') return Promise.resolve(true);
      if (reponse === 'faux') return Promise.resolve(false);
      return Promise.reject(reponse);
    },
  };
}

let nav;
before(async () => { nav = await ouvrirNavigateur(); });
after(async () => { await nav.fermer(); });

async function ouvrir({ reponse = 'vrai', avecPont = true } = {}) {
  const page = await nav.nouvellePage();
  page.dialogues = [];
  page.on('dialog', d => { page.dialogues.push(d.message()); d.dismiss(); });
  await page.route(ADRESSE, r => r.fulfill({
    status: 200,
    headers: { 'Content-Type': 'text/html; charset=utf-8', 'Content-Security-Policy': POLITIQUE },
    body: '<!doctype html><meta charset="utf-8"><body><p id="p">page</p></body>',
  }));
  if (avecPont) await page.addInitScript(pontFactice, reponse);
  await page.addInitScript({ content: SCRIPT });
  await page.goto(ADRESSE);
  return page;
}

// Crée un lien dans la page ; `mode` : 'clic' (clic de l'utilisateur sur le lien inséré) ou
// 'click()' (a.click() sur un lien jamais inséré).
async function telecharger(page, { href, download, mode = 'clic' }) {
  await page.evaluate(({ href, download, mode }) => {
    const ancien = document.getElementById('lien');
    if (ancien) ancien.remove();
    const a = document.createElement('a');
    a.href = href.startsWith('blob:') ? URL.createObjectURL(new Blob([new Uint8Array(JSON.parse(href.slice(5)))])) : href;
    if (download !== null) a.setAttribute('download', download);
    a.textContent = 'lien';
    a.id = 'lien';
    window.sortieAvant = window.ordalisSortie;
    if (mode === 'click()') { a.click(); window.sortieSynchrone = window.ordalisSortie !== window.sortieAvant; return; }
    document.body.appendChild(a);
  }, { href, download, mode });
  if (mode === 'clic') await page.click('#lien');
}

test('un lien blob: au nom vide passe au shell en octets, sous le nom « document »', async () => {
  const page = await ouvrir();
  await telecharger(page, { href: 'blob:[0,1,2,255]', download: '', mode: 'click()' });
  assert.strictEqual(await page.evaluate(() => window.sortieSynchrone), true);
  assert.strictEqual(await page.evaluate(() => window.ordalisSortie), true);
  const appels = await page.evaluate(() => window.appels);
  assert.deepStrictEqual(appels, [{ commande: 'enregistrer', octets: [0, 1, 2, 255], args: null, options: { headers: { 'x-nom': 'document' } } }]);
  assert.strictEqual(page.url(), ADRESSE);
  await page.context().close();
});

test('adresses data: décodées dans le script (base64 et pourcent), malgré connect-src', async () => {
  const page = await ouvrir();
  const cas = [
    { href: 'data:application/octet-stream;base64,AAEC/w==', octets: [0, 1, 2, 255] },
    { href: 'data:text/plain;charset=utf-8,caf%C3%A9%20!', octets: [99, 97, 102, 0xc3, 0xa9, 32, 33] },
    { href: 'data:,a%2', octets: [97, 37, 50] },
    { href: 'data:text/csv;BASE64,  QUJD', octets: [65, 66, 67] },
  ];
  for (const c of cas) {
    await page.evaluate(() => { window.appels = []; });
    await telecharger(page, { href: c.href, download: 'Décision 2024.csv' });
    assert.strictEqual(await page.evaluate(() => window.ordalisSortie), true, c.href);
    const [appel] = await page.evaluate(() => window.appels);
    assert.deepStrictEqual(appel.octets, c.octets, c.href);
    assert.strictEqual(appel.options.headers['x-nom'], encodeURIComponent('Décision 2024.csv'));
  }
  assert.deepStrictEqual(page.dialogues, []);
  await page.context().close();
});

test('annulé : faux sans message ; échec : un seul message et faux', async () => {
  const annule = await ouvrir({ reponse: 'faux' });
  await telecharger(annule, { href: 'blob:[1]', download: 'a.txt' });
  assert.strictEqual(await annule.evaluate(() => window.ordalisSortie), false);
  assert.deepStrictEqual(annule.dialogues, []);
  await annule.context().close();

  const echec = await ouvrir({ reponse: 'disque plein' });
  await telecharger(echec, { href: 'blob:[1]', download: 'a.txt' });
  assert.strictEqual(await echec.evaluate(() => window.ordalisSortie), false);
  assert.deepStrictEqual(echec.dialogues, ["Le fichier n'a pas pu être enregistré.\ndisque plein"]);
  await echec.context().close();
});

test('liens https et window.open vont à ouvrir_lien ; le reste suit son cours', async () => {
  const page = await ouvrir();
  await page.evaluate(() => {
    window.clicsPage = 0;
    document.addEventListener('click', () => { window.clicsPage++; });
  });
  await telecharger(page, { href: 'https://exemple.fr/a', download: 'x.pdf' });
  assert.strictEqual(page.url(), ADRESSE);
  assert.strictEqual(await page.evaluate(() => window.clicsPage), 1, 'la page reçoit encore le clic');
  const resultats = await page.evaluate(() => {
    const ouvert = window.open('https://x/');
    const vide = window.open('about:blank');
    return { ouvert, vide: vide !== null && typeof vide.document === 'object' };
  });
  assert.deepStrictEqual(resultats, { ouvert: null, vide: true });
  const appels = await page.evaluate(() => window.appels.map(a => [a.commande, a.args]));
  assert.deepStrictEqual(appels, [['ouvrir_lien', { url: 'https://exemple.fr/a' }], ['ouvrir_lien', { url: 'https://x/' }]]);
  // Un lien http: n'est pas pris par le script (le verrou de navigation du shell s'en charge).
  await page.evaluate(() => {
    const a = document.createElement('a');
    a.href = 'http://ailleurs.invalid/';
    a.id = 'http';
    a.textContent = 'http';
    document.body.appendChild(a);
    a.addEventListener('click', e => { window.defautEmpeche = e.defaultPrevented; e.preventDefault(); });
  });
  await page.click('#http');
  assert.strictEqual(await page.evaluate(() => window.defautEmpeche), false);
  assert.strictEqual(await page.evaluate(() => window.appels.length), 2);
  await page.context().close();
});

test('sans pont (édition web), rien n\'est remplacé', async () => {
  const page = await ouvrir({ avecPont: false });
  const etat = await page.evaluate(() => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob(['x']));
    a.download = 'x.txt';
    return {
      sortie: typeof window.ordalisSortie,
      propre: Object.prototype.hasOwnProperty.call(HTMLAnchorElement.prototype, 'click'),
    };
  });
  assert.deepStrictEqual(etat, { sortie: 'undefined', propre: false });
  await page.context().close();
});
