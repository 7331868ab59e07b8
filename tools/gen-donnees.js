#!/usr/bin/env node
// The data script pages/donnees.js is served as one file whose services share one closure (the store
// facade leaves ls, vrai, magasinNeuf and invoke to the copies). It is written as fragments under
// pages/donnees/src/, one concern each, joined here in name order inside that closure:
//   1-base64  2-coffre (toutes éditions)  2-fil-copies (un Worker s'arrête là)
//   3-magasin (le garde : l'édition web s'arrête là)
//   4-trousseau  5-copies  6-maj
// Usage : node tools/gen-donnees.js [dossier pages]   (also called by the embedding step)
'use strict';
const fs = require('fs');
const path = require('path');

const ENTETE = `// donnees.js — les données des pages dans l'application de bureau. Premier script de chaque page,
// chargé sans defer juste après la déclaration du jeu de caractères.
// Publie : window.ordalisCoffre (toutes éditions) ; dans l'application seulement :
// window.ordalisStockage ({ actif: true } une fois la façade en place), ordalisCles, ordalisDonnees,
// ordalisMaj. Dans l'édition web (pas de window.ordalisNatif.invoke), rien n'est remplacé et le
// script s'arrête au garde de la façade.
`;

function joindre(pages = path.resolve(__dirname, '..', 'pages')) {
  const src = path.join(pages, 'donnees', 'src');
  if (!fs.existsSync(src)) return [];
  const noms = fs.readdirSync(src).filter(n => n.endsWith('.js') && !n.startsWith('.')).sort();
  let texte = '// Fichier produit par tools/gen-donnees.js depuis pages/donnees/src/ : ne pas modifier ici.\n' +
    ENTETE + '(function (global) {\n\'use strict\';\n';
  for (const nom of noms) {
    const morceau = fs.readFileSync(path.join(src, nom), 'utf8');
    texte += `\n// ---- ${nom} ----\n` + morceau + (morceau.endsWith('\n') ? '' : '\n');
  }
  texte += '})(typeof window !== \'undefined\' ? window : globalThis);\n';
  const sortie = path.join(pages, 'donnees.js');
  // Written only when the text changed, so that the build does not redo the embedding for nothing;
  // through a renamed temporary file, since test processes running side by side may read it.
  if (fs.existsSync(sortie) && fs.readFileSync(sortie, 'utf8') === texte) return [];
  const temporaire = `${sortie}.${process.pid}.tmp`;
  fs.writeFileSync(temporaire, texte);
  fs.renameSync(temporaire, sortie);
  return [sortie];
}

module.exports = { joindre };

if (require.main === module) {
  const ecrits = joindre(process.argv[2] ? path.resolve(process.argv[2]) : undefined);
  for (const f of ecrits) console.log(`[gen-donnees] ${path.relative(process.cwd(), f)}`);
}
