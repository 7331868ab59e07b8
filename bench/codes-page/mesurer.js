#!/usr/bin/env node
// Banc de la recherche par mots de la bibliothèque, dans le programme de bureau : la même requête
// sur les codes fournis, par l'index du programme (codes_chercher, puis le tri de la page) et par
// le chemin de la page (codes chargés puis chercherMots). Affiche les deux durées et leur rapport.
// Usage (écran X requis) : xvfb-run -a node bench/codes-page/mesurer.js [requête]
'use strict';
const path = require('path');
const { demarrer } = require(path.join(__dirname, '..', '..', 'tests', 'desktop', 'pilote.js'));

const REQUETE = process.argv[2] || 'licenciement économique salarié';
const TOURS = 10;

(async () => {
  const o = await demarrer();
  try {
    await o.naviguer('ordalis://localhost/codes.html#codes');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque && window.OrdalisBibliotheque._outils.index.fini === true'), 180000);
    const r = await o.executerAsync(`
      const [q, tours, fin] = arguments;
      const B = window.OrdalisBibliotheque._outils;
      const codes = B.catalogue().filter(c => c.inclus);
      const slugs = codes.map(c => c.slug);
      (async () => {
        // Index : l'appel au programme et le nouveau tri de la page, comme la recherche entre les codes.
        let tIndex = 0, nIndex = 0;
        for (let k = 0; k < tours; k++) {
          const t0 = performance.now();
          const hits = await window.ordalisNatif.invoke('codes_chercher', { q, numero: null, slugs, limite: 60 });
          hits.map(h => h.score + B.priorite(h.slug) / 10).sort((a, b) => b - a).slice(0, 60);
          tIndex += performance.now() - t0; nIndex = hits.length;
        }
        // Page : la première fois charge et prépare les codes ; les suivantes ne font que chercher.
        const t1 = performance.now();
        const charges = [];
        for (const s of slugs) charges.push(await B.charger(s));
        const tCharge = performance.now() - t1;
        let tPage = 0, nPage = 0;
        for (let k = 0; k < tours; k++) {
          const t0 = performance.now();
          nPage = B.chercherMots(charges, q).length;
          tPage += performance.now() - t0;
        }
        fin({ codes: slugs.length, articles: charges.reduce((s, c) => s + c.articles.length, 0),
          index: tIndex / tours, nIndex, charge: tCharge, page: tPage / tours, nPage });
      })().catch(e => fin({ erreur: String(e) }));`, REQUETE, TOURS);
    if (r.erreur) throw new Error(r.erreur);
    const ms = x => x.toFixed(1).padStart(8) + ' ms';
    console.log(`recherche « ${REQUETE} » sur ${r.codes} codes fournis (${r.articles} articles), moyenne de ${TOURS} tours`);
    console.log(`index du programme (codes_chercher + tri) : ${ms(r.index)}   (${r.nIndex} lignes de l'index)`);
    console.log(`chemin de la page, codes déjà chargés     : ${ms(r.page)}   (${r.nPage} lignes)`);
    console.log(`chemin de la page, premier chargement     : ${ms(r.charge + r.page)}   (dont ${ms(r.charge).trim()} pour lire et préparer les codes)`);
    console.log(`rapport page / index : ${(r.page / r.index).toFixed(1)} (codes chargés), ${((r.charge + r.page) / r.index).toFixed(1)} (premier chargement)`);
  } finally {
    await o.arreter();
  }
})().catch(e => { console.error(e); process.exit(1); });
