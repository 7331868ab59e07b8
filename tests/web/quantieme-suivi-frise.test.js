// L'impression de la frise de Dodevozez dans Chromium : paysage jusqu'à 1890 px de frise, portrait
// dépliée au-delà, règle @page et échelle retirées après l'impression, repère du jour.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir, bulle } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Imprime la frise mise à la largeur `w` et rend ce que la page montrait au moment d'imprimer.
async function imprimerA(page, w) {
  return page.evaluate((largeur) => {
    document.getElementById('frise-grille').style.width = largeur + 'px';
    let vu = null;
    window.print = () => {
      const regles = [...document.styleSheets].flatMap((f) => [...f.cssRules]).filter((r) => r instanceof CSSPageRule);
      vu = {
        derniere: regles[regles.length - 1].cssText,
        ajoutee: document.getElementById('frise-page').textContent,
        echelle: document.documentElement.style.getPropertyValue('--frise-echelle'),
        classes: document.body.className,
        titre: document.querySelector('#frise-entete h1').textContent,
      };
    };
    Quantieme.imprimerFrise();
    return vu;
  }, w);
}

const apres = (page) => page.evaluate(() => ({
  regle: !!document.getElementById('frise-page'), classes: document.body.className,
  echelle: document.documentElement.style.getPropertyValue('--frise-echelle'),
}));

test('frise : paysage à 1890 px (échelle 0.550), portrait à 1891 px ; tout est retiré après', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.dossier = 'Martin'; Quantieme.app.carnet = 'greffe appelé\nrenvoi probable'; });

  const p = await imprimerA(page, 1890);
  assert.equal(p.ajoutee, '@page{size:A4 landscape;margin:12mm}');
  assert.match(p.derniere, /size: a4 landscape; margin: 12mm/i);
  assert.equal(p.echelle, '0.550');
  assert.match(p.classes, /impr-frise/);
  assert.match(p.classes, /impr-paysage/);
  assert.match(p.titre, /^Martin — /);
  assert.equal(await bulle(page), 'Impression en paysage — la frise tient sur la largeur.');
  // Chromium ne dit pas « afterprint » à une impression remplacée : la page sort seule après 1,2 s.
  await page.waitForFunction(() => !document.getElementById('frise-page'), null, { timeout: 3000 });
  assert.deepEqual(await apres(page), { regle: false, classes: '', echelle: '' });

  const q = await imprimerA(page, 1891);
  assert.equal(q.ajoutee, '@page{size:A4 portrait;margin:14mm}');
  assert.match(q.derniere, /size: a4( portrait)?; margin: 14mm/i);  // la dernière règle @page du document
  assert.equal(q.echelle, '');
  assert.match(q.classes, /impr-portrait/);
  assert.equal(await bulle(page), 'Frise trop longue pour une page : dépliée à la verticale.');
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  assert.deepEqual(await apres(page), { regle: false, classes: '', echelle: '' });
  assert.equal(await page.locator('#frise-entete').innerText().then((t) => /Carnet : greffe appelé \/ renvoi probable/.test(t)), true);
  // En mode frise, l'impression montre la frise et son en-tête, jamais le suivi du dossier.
  await page.emulateMedia({ media: 'print' });
  const vu = (classes) => page.evaluate((c) => {
    document.body.className = c;
    const d = (id) => getComputedStyle(document.getElementById(id)).display;
    return [d('frise'), d('frise-entete'), d('rapport'), d('principal')];
  }, classes);
  assert.deepEqual(await vu('impr-frise impr-paysage'), ['block', 'block', 'none', 'none']);
  assert.deepEqual(await vu(''), ['none', 'none', 'block', 'none']);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('frise : six étapes tiennent en paysage, quarante se déplient ; le jour au bord droit quand tout est passé', async () => {
  const page = await ouvrirQuantieme(nav, '', { quand: '2027-06-01T10:00:00+02:00' });
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.depart = new Date(2026, 2, 2, 9); Quantieme.rafraichir(); });
  // Toutes les dates du dossier sont passées : le repère est sur la dernière colonne, à droite.
  const repere = await page.evaluate(() => {
    const m = document.querySelector('.fr-aujourdhui');
    return { droite: m.classList.contains('droite'), i: m.style.getPropertyValue('--i'), n: Quantieme.lesPoints.length, texte: m.textContent };
  });
  assert.equal(repere.droite, true);
  assert.equal(Number(repere.i), repere.n);
  assert.equal(repere.texte, "aujourd'hui, 01 juin 2027");

  const orientation = (n) => page.evaluate((combien) => {
    const modele = Quantieme.app.procedure.etapes[0];
    Quantieme.app.procedure.etapes = Array.from({ length: combien }, (x, i) => ({ ...modele, id: 'e' + i, depuis: '', delai: i + 1, unite: 'jours' }));
    Quantieme.rafraichir();
    window.print = () => {};
    Quantieme.imprimerFrise();
    window.dispatchEvent(new Event('afterprint'));
    return { w: document.getElementById('frise-grille').scrollWidth, bulle: document.getElementById('bulle').textContent };
  }, n);
  const six = await orientation(6);
  assert.match(six.bulle, /paysage/);
  const quarante = await orientation(40);
  assert.ok(quarante.w > 1891, String(quarante.w));
  assert.match(quarante.bulle, /verticale/);
  await page.context().close();
});
