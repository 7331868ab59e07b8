// Le relais d'orientation de l'impression (shell/pont/scripts/impression.js) dans Chromium : avant
// window.print, la page annonce au shell le sens que demande sa dernière règle @page.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { ouvrirNavigateur } = require('./navigateur.js');

const SCRIPT = fs.readFileSync(path.join(__dirname, '..', '..', 'shell', 'pont', 'scripts', 'impression.js'), 'utf8');
const ADRESSE = 'http://essai.localhost/impression.html';

let nav;
before(async () => { nav = await ouvrirNavigateur(); });
after(async () => { await nav.fermer(); });

test('le sens annoncé suit la dernière règle @page qui fixe une taille', async () => {
  const page = await nav.nouvellePage();
  await page.route(ADRESSE, r => r.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><p>x</p>' }));
  // Le canal du shell et l'impression du moteur, remplacés par des enregistreurs.
  await page.addInitScript(() => {
    window.annonces = [];
    window.impressions = 0;
    window.webkit = { messageHandlers: { ordalisImpression: { postMessage: m => window.annonces.push(m) } } };
    window.print = () => { window.impressions++; };
  });
  await page.addInitScript({ content: SCRIPT });
  await page.goto(ADRESSE);
  const cas = [
    ['', 'portrait'],
    ['@page{size:A4 landscape;margin:12mm}', 'paysage'],
    ['@page{size:A4 portrait;margin:14mm}', 'portrait'],
    ['@media print { @page { size: landscape } }', 'paysage'],
    ['@page{size:A4 landscape} @page{margin:1cm}', 'paysage'],  // une règle sans taille ne change rien
    ['@page{size:A4 landscape} @page{size:A4}', 'portrait'],
  ];
  for (const [regles, attendu] of cas) {
    const annonce = await page.evaluate(regles => {
      const style = document.createElement('style');
      style.textContent = regles;
      document.head.appendChild(style);
      window.print();
      style.remove();
      return window.annonces[window.annonces.length - 1];
    }, regles);
    assert.strictEqual(annonce, attendu, regles);
  }
  assert.strictEqual(await page.evaluate(() => window.impressions), cas.length);
  await page.context().close();
});
