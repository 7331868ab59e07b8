#!/usr/bin/env node
// Le tableau de scripts/banc : lit les sorties des bancs (un fichier par banc) et en tire une ligne
// par mesure : la nôtre, la référence, le rapport, la cible. Usage : node bench/tableau.js <dossier>
'use strict';
const fs = require('fs');
const path = require('path');

const dossier = process.argv[2] || 'build/banc';
const lire = nom => { try { return fs.readFileSync(path.join(dossier, nom + '.txt'), 'utf8'); } catch { return ''; } };
const nombre = t => Number(String(t).replace(',', '.'));
const lignes = [];
const manque = (mesure, banc) => lignes.push([mesure, '—', '—', '—', `sortie illisible (${banc})`]);
const tenue = (ok, cible) => `${cible} — ${ok ? 'tenue' : 'MANQUÉE'}`;

const d = lire('demarrage');
let m = /lancement → load de la page\s+ordalis\s+([\d.]+) ms\s+référence\s+([\d.]+) ms\s+rapport ([\d.]+)/.exec(d);
if (m) lignes.push(['démarrage jusqu’au load de Hub.html', `${m[1]} ms`, `${m[2]} ms`, m[3], tenue(nombre(m[3]) <= 1.10, '≤ 1,10')]);
else manque('démarrage', 'demarrage');
m = /mémoire résidente du programme\s+ordalis\s+([\d.]+) Mio\s+référence\s+([\d.]+) Mio\s+rapport ([\d.]+)/.exec(d);
if (m) lignes.push(['mémoire résidente après le load', `${m[1]} Mio`, `${m[2]} Mio`, m[3], tenue(nombre(m[3]) <= 1.10, '≤ 1,10')]);
else manque('mémoire', 'demarrage');

const c = lire('codes');
const recherche = sorte => new RegExp(`${sorte}\\s+bibliothèque p50\\s+([\\d.]+) ms\\s+p99\\s+([\\d.]+) ms \\| SQL nu p50\\s+([\\d.]+) ms\\s+p99\\s+([\\d.]+) ms \\| rapports p50 ([\\d.]+)\\s+p99 ([\\d.]+)`).exec(c);
m = recherche('mots');
if (m) lignes.push(['recherche par mots p50 / p99', `${m[1]} / ${m[2]} ms`, `${m[3]} / ${m[4]} ms (bm25 de FTS5)`, `${m[5]} / ${m[6]}`, tenue(nombre(m[2]) < 20, 'p99 < 20 ms')]);
else manque('recherche par mots', 'codes');
m = recherche('numeros');
if (m) lignes.push(['recherche par numéro p50 / p99', `${m[1]} / ${m[2]} ms`, `${m[3]} / ${m[4]} ms (SQL nu)`, `${m[5]} / ${m[6]}`, tenue(nombre(m[6]) <= 1.2, 'p99 ≤ 1,2')]);
else manque('recherche par numéro', 'codes');
m = /réponses identiques .* : (\d+) sur (\d+)/.exec(c);
if (m) lignes.push(['réponses par mots identiques au bm25 de FTS5', `${m[1]} sur ${m[2]}`, '', '', tenue(m[1] === m[2], 'toutes')]);
m = /indexation : bibliothèque (\d+) ms .* insertions nues (\d+) ms .* rapport ([\d.]+)/.exec(c);
if (m) lignes.push(['indexation des 4 codes', `${m[1]} ms`, `${m[2]} ms (insertions nues)`, m[3], tenue(nombre(m[3]) <= 1.3, '≤ 1,3')]);
m = /taille : (\d+) octets par article \(codes.sqlite ([\d.]+) Mo\)/.exec(c);
if (m) lignes.push(['taille de l’index', `${m[1]} octets par article (${m[2]} Mo)`, '', '', tenue(nombre(m[1]) < 1500, '< 1 500')]);
else manque('taille de l’index', 'codes');

const k = lire('copies');
const bout = /de bout en bout\s+(\d+) ms/.exec(k), chiff = /chiffrement seul\s+(\d+) ms/.exec(k), ecr = /écriture nue\s+(\d+) ms/.exec(k);
m = /rapport tout .* = ([\d.]+)/.exec(k);
if (bout && chiff && ecr && m) lignes.push(['copie de sécurité de 50 Mo', `${bout[1]} ms`, `${chiff[1]} + ${ecr[1]} ms (chiffrement + écriture nue)`, m[1], tenue(nombre(m[1]) <= 1.3, '≤ 1,3')]);
else manque('copie de sécurité', 'copies');

const s = lire('magasin');
const rempl = /remplacement\s+:\s+([\d.]+) ms/.exec(s), ref = /référence .* :\s+([\d.]+) ms/.exec(s);
if (rempl && ref) lignes.push(['magasin : 10 000 clés réécrites', `${rempl[1]} ms`, `${ref[1]} ms (écritures simples)`, (nombre(rempl[1]) / nombre(ref[1])).toFixed(1), tenue(nombre(rempl[1]) < 2000, '< 2 s')]);
else manque('magasin', 'magasin');

const charges = ['demarrage', 'codes', 'copies', 'magasin'].map(n => {
  const x = /charge de la machine[^:]*:\s*([\d. ]+)/.exec(lire(n));
  return x ? `${n} ${x[1].trim().split(/\s+/)[0]}` : null;
}).filter(Boolean);

console.log('| banc | nous | référence | rapport | cible |');
console.log('| --- | --- | --- | --- | --- |');
for (const l of lignes) console.log(`| ${l.join(' | ')} |`);
console.log(`\ncharge de la machine (1 min) pendant chaque banc : ${charges.join(', ')}`);
