#!/usr/bin/env node
// Zezevovovo's page is served as one HTML file and six scripts sharing one global scope. They are
// written as smaller fragments under pages/diligences/src/ (one folder per served file) and joined
// here, in name order, so that the load order (and so the wrapping order) is fixed by the names.
//   src/html/*.html                 → pages/diligences.html
//   src/<n>-<script>/*.js           → pages/diligences/<n>-<script>.js
// Usage : node tools/gen-diligences.js [dossier pages]   (also called by the embedding step)
'use strict';
const fs = require('fs');
const path = require('path');

const SCRIPTS = ['1-etat-et-profils', '2-interface', '3-dossiers', '4-outils', '5-demarrage', '6-complements'];

function fragments(dossier, extension) {
  if (!fs.existsSync(dossier)) return [];
  return fs.readdirSync(dossier)
    .filter(n => n.endsWith(extension) && !n.startsWith('.'))
    .sort()
    .map(n => ({ nom: n, texte: fs.readFileSync(path.join(dossier, n), 'utf8') }));
}

// Writes only when the text changed, so that the build does not redo the embedding for nothing.
function ecrire(fichier, texte) {
  if (fs.existsSync(fichier) && fs.readFileSync(fichier, 'utf8') === texte) return false;
  fs.writeFileSync(fichier, texte);
  return true;
}

function joindre(pages = path.resolve(__dirname, '..', 'pages')) {
  const src = path.join(pages, 'diligences', 'src');
  if (!fs.existsSync(src)) return [];
  const ecrits = [];
  for (const script of SCRIPTS) {
    const morceaux = fragments(path.join(src, script), '.js');
    let texte = `// Fichier produit par tools/gen-diligences.js depuis pages/diligences/src/${script}/ : ne pas modifier ici.\n`;
    for (const m of morceaux) {
      texte += `\n// ---- ${m.nom} ----\n` + m.texte + (m.texte.endsWith('\n') ? '' : '\n');
    }
    const sortie = path.join(pages, 'diligences', script + '.js');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  const html = fragments(path.join(src, 'html'), '.html');
  if (html.length) {
    const texte = html.map(m => m.texte + (m.texte.endsWith('\n') ? '' : '\n')).join('');
    const sortie = path.join(pages, 'diligences.html');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  return ecrits;
}

module.exports = { joindre, SCRIPTS };

if (require.main === module) {
  const ecrits = joindre(process.argv[2] ? path.resolve(process.argv[2]) : undefined);
  for (const f of ecrits) console.log(`[gen-diligences] ${path.relative(process.cwd(), f)}`);
}
