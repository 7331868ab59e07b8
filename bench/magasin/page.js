#!/usr/bin/env node
// Banc du magasin dans le vrai programme : 1 000 setItem puis 1 000 getItem de valeurs de 1 Ko par
// la façade, à côté du localStorage propre du moteur (cadre vide de la même origine) et d'un aller-
// retour synchrone nu sur le schéma : la même requête POST de 1 Ko, réponse 200, sans rien à ranger
// (suppression d'une clé absente).
// Cibles : setItem ≤ 1,2 × l'aller-retour nu ; getItem en cache ≤ 2 × le localStorage du moteur.
// Usage (après la construction) : xvfb-run -a node bench/magasin/page.js
'use strict';
const { demarrer } = require('../../tests/desktop/pilote.js');

const MESURE = `
  const N = 1000, TOURS = 10, LECTURES = 100, valeur = 'v'.repeat(1024);
  const f = document.createElement('iframe');
  document.body.appendChild(f);
  const moteur = f.contentWindow.localStorage;
  const r = { nu: 0, setItem: 0, moteurSet: 0, getItem: 0, moteurGet: 0 };
  const mesurer = (nom, fn) => { const t = performance.now(); fn(); r[nom] += performance.now() - t; };
  // Par paquets alternés, pour que la charge de la machine pèse autant sur chaque mesure.
  for (let t = 0; t < TOURS; t++) {
    const de = t * N / TOURS, a = (t + 1) * N / TOURS;
    const nu = () => mesurer('nu', () => { for (let i = de; i < a; i++) {
      const x = new XMLHttpRequest(); x.open('POST', 'ordalis-data://localhost/del?k=absente-' + i, false); x.send(valeur); } });
    const facade = () => mesurer('setItem', () => { for (let i = de; i < a; i++) localStorage.setItem('banc-' + i, valeur); });
    if (t % 2) { nu(); facade(); } else { facade(); nu(); }
    mesurer('moteurSet', () => { for (let i = de; i < a; i++) moteur.setItem('banc-' + i, valeur); });
  }
  // Les lectures sont trop brèves pour l'horloge de la page : chaque clé est relue LECTURES fois.
  let n = 0;
  for (let t = 0; t < LECTURES; t++) {
    mesurer('getItem', () => { for (let i = 0; i < N; i++) n += localStorage.getItem('banc-' + i).length; });
    mesurer('moteurGet', () => { for (let i = 0; i < N; i++) n += moteur.getItem('banc-' + i).length; });
  }
  r.nu /= N; r.setItem /= N; r.moteurSet /= N; r.getItem /= N * LECTURES; r.moteurGet /= N * LECTURES;
  for (let i = 0; i < N; i++) { localStorage.removeItem('banc-' + i); moteur.removeItem('banc-' + i); }
  return r;`;

(async () => {
  const o = await demarrer();
  try {
    await o.executer(MESURE);  // tour de chauffe
    const r = await o.executer(MESURE);
    const us = (ms) => (ms * 1000).toFixed(2).padStart(9) + ' µs';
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
