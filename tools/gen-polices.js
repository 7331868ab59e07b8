#!/usr/bin/env node
// Copies the suite's WOFF2 fonts out of the @fontsource npm packages into pages/fonts/ under the names
// the pages and the offline list use, and gathers the packages' licences into LICENCE-POLICES.txt.
// Generated files are gitignored; fonts/fonts.css (committed) names them.
'use strict';
const fs = require('fs');
const path = require('path');

const RACINE = path.resolve(__dirname, '..');
const MODULES = path.join(RACINE, 'node_modules');
const CIBLE = path.join(RACINE, 'pages', 'fonts');

// [paquet, fichier du paquet, nom servi]
const POLICES = [
  ['@fontsource-variable/funnel-sans', 'funnel-sans-latin-wght-normal.woff2', 'FunnelSans-variable-latin.woff2'],
  ['@fontsource-variable/funnel-display', 'funnel-display-latin-wght-normal.woff2', 'FunnelDisplay-variable-latin.woff2'],
  ['@fontsource-variable/archivo', 'archivo-latin-wght-normal.woff2', 'Archivo-variable-latin.woff2'],
  ['@fontsource-variable/archivo', 'archivo-latin-ext-wght-normal.woff2', 'Archivo-variable-latin-ext.woff2'],
];
for (const graisse of [400, 500, 600, 700]) {
  for (const sous of ['latin', 'latin-ext']) {
    POLICES.push(['@fontsource/zilla-slab', `zilla-slab-${sous}-${graisse}-normal.woff2`, `ZillaSlab-${graisse}-${sous}.woff2`]);
  }
}
for (const graisse of [400, 500]) {
  for (const sous of ['latin', 'latin-ext']) {
    POLICES.push(['@fontsource/ibm-plex-mono', `ibm-plex-mono-${sous}-${graisse}-normal.woff2`, `IBMPlexMono-${graisse}-${sous}.woff2`]);
  }
}

function principal() {
  fs.mkdirSync(CIBLE, { recursive: true });
  const paquets = [];
  for (const [paquet, fichier, nom] of POLICES) {
    const source = path.join(MODULES, paquet, 'files', fichier);
    if (!fs.existsSync(source)) throw new Error(`police introuvable : ${paquet}/files/${fichier} (npm ci ?)`);
    fs.copyFileSync(source, path.join(CIBLE, nom));
    if (!paquets.includes(paquet)) paquets.push(paquet);
  }
  const licences = paquets.map(paquet => {
    const meta = JSON.parse(fs.readFileSync(path.join(MODULES, paquet, 'package.json'), 'utf8'));
    const texte = fs.readFileSync(path.join(MODULES, paquet, 'LICENSE'), 'utf8').trim();
    return `=== ${paquet} ${meta.version} (${meta.license})\n\n${texte}\n`;
  });
  fs.writeFileSync(path.join(CIBLE, 'LICENCE-POLICES.txt'),
    'Polices d’Ordalis : fichiers WOFF2 repris des paquets npm ci-dessous, sans modification.\n\n' +
    licences.join('\n'));
  console.log(`[gen-polices] ${POLICES.length} polices copiées dans pages/fonts/`);
}

principal();
