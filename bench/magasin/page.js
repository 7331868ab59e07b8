#!/usr/bin/env node
// Banc du magasin dans le vrai programme : 1 000 setItem puis 1 000 getItem de valeurs de 1 Ko par
// la façade, à côté du localStorage propre du moteur (cadre vide de la même origine) et d'un aller-
// retour synchrone nu sur le schéma (requête inconnue du magasin, même corps de 1 Ko).
// Cibles : setItem ≤ 1,2 × l'aller-retour nu ; getItem en cache ≤ 2 × le localStorage du moteur.
// Usage (après la construction) : xvfb-run -a node bench/magasin/page.js
'use strict';
const { demarrer } = require('../../tests/desktop/pilote.js');

const MESURE = `
  const N = 1000, valeur = 'v'.repeat(1024);
  const f = document.createElement('iframe');
  document.body.appendChild(f);
  const moteur = f.contentWindow.localStorage;
  const chrono = (fn) => { const t = performance.now(); fn(); return (performance.now() - t) / N; };
  const r = {};
  r.nu = chrono(() => { for (let i = 0; i < N; i++) {
    const x = new XMLHttpRequest(); x.open('POST', 'ordalis-data://localhost/banc?k=b' + i, false); x.send(valeur); } });
  r.setItem = chrono(() => { for (let i = 0; i < N; i++) localStorage.setItem('banc-' + i, valeur); });
  let n = 0;
  r.getItem = chrono(() => { for (let i = 0; i < N; i++) n += localStorage.getItem('banc-' + i).length; });
  r.moteurSet = chrono(() => { for (let i = 0; i < N; i++) moteur.setItem('banc-' + i, valeur); });
  r.moteurGet = chrono(() => { for (let i = 0; i < N; i++) n += moteur.getItem('banc-' + i).length; });
  for (let i = 0; i < N; i++) { localStorage.removeItem('banc-' + i); moteur.removeItem('banc-' + i); }
  return r;`;

(async () => {
  const o = await demarrer();
  try {
    await o.executer(MESURE);  // tour de chauffe
    const r = await o.executer(MESURE);
    const us = (ms) => (ms * 1000).toFixed(1).padStart(8) + ' µs';
    console.log('magasin des pages, 1 000 opérations de 1 Ko (temps par opération)');
    console.log(`  aller-retour synchrone nu : ${us(r.nu)}`);
    console.log(`  setItem (façade)          : ${us(r.setItem)}   rapport ${(r.setItem / r.nu).toFixed(2)}× (cible ≤ 1,2×)`);
    console.log(`  setItem (moteur)          : ${us(r.moteurSet)}`);
    console.log(`  getItem (façade, cache)   : ${us(r.getItem)}   rapport ${(r.getItem / r.moteurGet).toFixed(2)}× le moteur (cible ≤ 2×)`);
    console.log(`  getItem (moteur)          : ${us(r.moteurGet)}`);
  } finally {
    await o.arreter();
  }
})().catch((e) => { console.error(e); process.exit(1); });
