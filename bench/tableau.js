#!/usr/bin/env node
// Le tableau de scripts/banc : lit les sorties des bancs (un fichier par banc) et en tire une ligne
// par mesure : la nôtre, la référence, le rapport, la cible et si elle tient. Une mesure absente
// d'une sortie garde sa ligne, marquée illisible. Usage : node bench/tableau.js <dossier>
'use strict';
const fs = require('fs');
const path = require('path');

const dossier = process.argv[2] || 'build/banc';
const lire = nom => { try { return fs.readFileSync(path.join(dossier, nom + '.txt'), 'utf8'); } catch { return ''; } };
const nombre = t => Number(String(t).replace(',', '.'));
const N = '([\\d.]+)';

// Chaque ligne : le banc, le motif cherché dans sa sortie, et de quoi faire la ligne d'après ses groupes.
const LIGNES = [
  ['démarrage jusqu’au load de Hub.html', 'demarrage',
    `lancement → load de la page\\s+ordalis\\s+${N} ms\\s+référence\\s+${N} ms\\s+rapport ${N}`,
    m => [`${m[1]} ms`, `${m[2]} ms (WebKitGTK nu, mêmes fichiers)`, m[3], '≤ 1,10', nombre(m[3]) <= 1.10]],
  ['mémoire résidente après le load', 'demarrage',
    `mémoire résidente du programme\\s+ordalis\\s+${N} Mio\\s+référence\\s+${N} Mio\\s+rapport ${N}`,
    m => [`${m[1]} Mio`, `${m[2]} Mio`, m[3], '≤ 1,10', nombre(m[3]) <= 1.10]],
  ['recherche par mots p50 / p99', 'codes',
    `mots\\s+bibliothèque p50\\s+${N} ms\\s+p99\\s+${N} ms \\| SQL nu p50\\s+${N} ms\\s+p99\\s+${N} ms \\| rapports p50 ${N}\\s+p99 ${N}`,
    m => [`${m[1]} / ${m[2]} ms`, `${m[3]} / ${m[4]} ms (bm25 de FTS5)`, `${m[5]} / ${m[6]}`, 'p99 < 20 ms', nombre(m[2]) < 20]],
  ['réponses par mots identiques au bm25 de FTS5', 'codes', 'réponses identiques .* : (\\d+) sur (\\d+)',
    m => [`${m[1]} sur ${m[2]}`, '', '', 'toutes', m[1] === m[2]]],
  ['recherche par numéro p50 / p99', 'codes',
    `numeros\\s+bibliothèque p50\\s+${N} ms\\s+p99\\s+${N} ms \\| SQL nu p50\\s+${N} ms\\s+p99\\s+${N} ms \\| rapports p50 ${N}\\s+p99 ${N}`,
    m => [`${m[1]} / ${m[2]} ms`, `${m[3]} / ${m[4]} ms (SQL nu)`, `${m[5]} / ${m[6]}`, 'rapport p99 ≤ 1,2', nombre(m[6]) <= 1.2]],
  ['indexation des 4 codes', 'codes', 'indexation : bibliothèque (\\d+) ms .* insertions nues (\\d+) ms .* rapport ([\\d.]+)',
    m => [`${m[1]} ms`, `${m[2]} ms (insertions nues)`, m[3], '≤ 1,3', nombre(m[3]) <= 1.3]],
  ['taille de l’index', 'codes', 'taille : (\\d+) octets par article \\(codes.sqlite ([\\d.]+) Mo\\)',
    m => [`${m[1]} octets par article (${m[2]} Mo)`, '', '', '< 1 500', nombre(m[1]) < 1500]],
  ['copie de sécurité de 50 Mo', 'copies',
    'de bout en bout\\s+(\\d+) ms[\\s\\S]*chiffrement seul\\s+(\\d+) ms[\\s\\S]*écriture nue\\s+(\\d+) ms[\\s\\S]*rapport tout .* = ([\\d.]+)',
    m => [`${m[1]} ms`, `${m[2]} + ${m[3]} ms (chiffrement + écriture nue)`, m[4], '≤ 1,3', nombre(m[4]) <= 1.3]],
  ['copie : tâche la plus longue de la page', 'copies', 'tâche la plus longue de la page pendant la copie\\s*:\\s*(\\d+) ms',
    m => [`${m[1]} ms`, '', '', '≤ 100 ms', nombre(m[1]) <= 100]],
  ['copie dans Chromium : tâche la plus longue', 'copies',
    'Chromium : tâche la plus longue de la page pendant la copie\\s*:\\s*(\\d+|< 50) ms \\(PerformanceObserver\\), (\\d+) ms \\(horodatage\\)',
    m => [`${m[1]} ms (horodatage ${m[2]} ms)`, '', '', '≤ 100 ms', (m[1] === '< 50' || nombre(m[1]) <= 100) && nombre(m[2]) <= 100]],
  ['magasin : 10 000 clés réécrites', 'magasin',
    'remplacement\\s+:\\s+([\\d.]+) ms[\\s\\S]*référence .* :\\s+([\\d.]+) ms',
    m => [`${m[1]} ms`, `${m[2]} ms (écritures simples)`, (nombre(m[1]) / nombre(m[2])).toFixed(1), '< 2 s', nombre(m[1]) < 2000]],
];

console.log('| banc | nous | référence | rapport | cible | tenue |');
console.log('| --- | --- | --- | --- | --- | --- |');
for (const [titre, banc, motif, faire] of LIGNES) {
  const m = new RegExp(motif).exec(lire(banc));
  if (!m) { console.log(`| ${titre} | — | — | — | — | sortie illisible (build/banc/${banc}.txt) |`); continue; }
  const [nous, ref, rapport, cible, ok] = faire(m);
  console.log(`| ${[titre, nous, ref, rapport, cible, ok ? 'oui' : 'NON'].join(' | ')} |`);
}

const charges = ['demarrage', 'codes', 'copies', 'magasin'].map(n => {
  const x = /charge de la machine[^:\n]*:\s*([\d.]+)/.exec(lire(n));
  return `${n} ${x ? x[1] : '?'}`;
});
console.log(`\ncharge de la machine (1 min) à la fin de chaque banc : ${charges.join(', ')}`);

// Le détail du démarrage, tel que son banc l'imprime.
const detail = /^détail[\s\S]*?(?=^charge de la machine)/m.exec(lire('demarrage'));
if (detail) console.log(`\ndémarrage, ${detail[0].trimEnd()}`);
