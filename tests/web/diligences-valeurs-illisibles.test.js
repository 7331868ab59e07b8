// Ce qui entre dans Zezevovovo sans passer par ses formulaires : la boîte où Dodevozez dépose les
// échéances d'un litige passe les vérifications des autres imports, et aucune valeur stockée, si
// mauvaise soit-elle, n'empêche d'ouvrir la fiche qui la porte (elle est mise de côté, avec un message).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini, semerProfil } = require('./navigateur.js');

const PID = 'p1767225600000';
let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Un objet sans conversion en texte : ce qu'un JSON peut porter de pire pour String(v).
const PIEGE = { toString: 1 };

async function ouvrir(db, boite) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  page.messages = [];
  await semerProfil(page, PID, db, boite ? { 'sj-boite-quantieme': JSON.stringify(boite) } : {});
  await page.addInitScript(() => {
    // Chaque message bref montré, pour le lire après coup.
    new MutationObserver(() => {
      const t = document.getElementById('toast');
      if (t && t.textContent && (window.__messages = window.__messages || []).at(-1) !== t.textContent) window.__messages.push(t.textContent);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(nav.base + 'diligences.html');
  await demarrageFini(page);
  return page;
}

// Ouvre la fiche du premier litige : vrai quand la page de la fiche est montrée sans erreur.
const ouvrirFiche = (page) => page.evaluate(() => {
  try { openTimeline(0); } catch (e) { return 'lève : ' + e.message; }
  return document.getElementById('page-timeline').classList.contains('active') ? 'ouverte' : 'non montrée';
});

const messages = (page) => page.evaluate(() => window.__messages || []);

test('boîte de Dodevozez : les échéances vérifiées comme un import, les mauvaises écartées avec un message', async () => {
  const db = { soc: [], ctr: [], lit: [{ ref: 'LIT-0008', obj: 'Impayé', stat: 'Actif', tags: [], events: [] }], cons: [] };
  const boite = [{ pf: PID, lit: 'LIT-0008', procedure: 'Appel', events: [
    { date: '2026-12-20', type: 'Audience', desc: 'Plaidoiries' },
    { date: 'pas une date', type: 'Appel', desc: 'Délai' },
    { date: { annee: 2026 }, type: 'Appel', desc: 'Objet' },
    { date: '2026-02-30', type: 'Appel', desc: 'Jour impossible' },
    { date: '2026-12-28', type: PIEGE, desc: 'Type illisible' },
    'pas un événement',
  ] }];
  const page = await ouvrir(db, boite);
  await page.waitForFunction(() => (window.__messages || []).some((m) => /écartée/.test(m)), null, { timeout: 5000 });
  const lit = await page.evaluate(() => DB.lit[0].events.map((e) => [e.date, e.type, e.desc]));
  assert.deepEqual(lit, [['2026-12-20', 'Audience', 'Plaidoiries']], 'seule l’échéance lisible est versée');
  assert.ok((await messages(page)).some((m) => /^5 échéance\(s\) de Dodevozez écartée\(s\)/.test(m)), JSON.stringify(await messages(page)));
  assert.equal(await page.evaluate(() => localStorage.getItem('sj-boite-quantieme')), '[]', 'la boîte est vidée');
  assert.equal(await ouvrirFiche(page), 'ouverte');
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('une valeur stockée illisible n’empêche pas d’ouvrir la fiche : mise de côté, annoncée, gardée', async () => {
  const db = { soc: [{ ref: 'SOC-1', nom: PIEGE, stat: 'Active', tags: [] }], ctr: [], cons: [], lit: [{
    ref: 'LIT-0008', obj: PIEGE, stat: 'Actif', aud: PIEGE, tags: [], notes: 'garde',
    events: [{ date: PIEGE, type: 'Audience', desc: 'a' }, { date: '2026-12-03', type: PIEGE, desc: 'b' }, 7,
      { date: '2026-12-10', type: 'Audience', desc: PIEGE }],
    hist: [{ date: PIEGE, txt: PIEGE }], temps: 'pas une liste', checks: [{ txt: PIEGE }],
  }] };
  const page = await ouvrir(db);
  assert.equal(await ouvrirFiche(page), 'ouverte');
  const l = await page.evaluate(() => DB.lit[0]);
  assert.equal(l.obj, '');
  assert.equal(l.notes, 'garde', 'une valeur lisible reste');
  assert.deepEqual(l.events.map((e) => [e.date, e.type, e.desc]), [['', 'Audience', 'a'], ['2026-12-03', '', 'b'], ['2026-12-10', 'Audience', '']]);
  assert.deepEqual(l.temps, []);
  assert.deepEqual(l._ecartes.map((e) => e.champ), ['obj', 'aud', 'événement n° 1, date', 'événement n° 2, type', 'événement n° 3',
    'événement n° 4, desc', 'tâche n° 1, txt', 'historique n° 1, date', 'historique n° 1, txt', 'temps']);
  assert.equal(l._ecartes[0].valeur, '{"toString":1}', 'la valeur écartée est gardée en texte');
  await page.waitForFunction(() => (window.__messages || []).some((x) => /^Valeur\(s\) illisible/.test(x)), null, { timeout: 5000 });
  const m = await messages(page);
  assert.ok(m.some((x) => /^Valeur\(s\) illisible\(s\) mise\(s\) de côté/.test(x) && /LIT-0008/.test(x)), JSON.stringify(m));
  // Enregistré : au rechargement, plus rien à écarter, et la fiche s'ouvre toujours.
  await page.reload();
  await demarrageFini(page);
  assert.equal(await ouvrirFiche(page), 'ouverte');
  assert.equal(await page.evaluate(() => DB.lit[0]._ecartes.length), l._ecartes.length);
  await page.evaluate(() => goPage('litiges'));
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

// La frise d'un litige aux deux événements de décembre : l'année posée contre le bord gauche se lit
// en entier, et les boutons du zoom sont des caractères que toute police courante dessine.
test('frise : l’année contre le bord se lit en entier ; zoom en caractères ordinaires', async () => {
  const db = { soc: [], ctr: [], cons: [], lit: [{ ref: 'LIT-0008', obj: 'Impayé', stat: 'Actif', tags: [],
    events: [{ date: '2026-12-03', type: 'Audience', desc: 'a' }, { date: '2026-12-17', type: 'Jugement', desc: 'b' }] }] };
  const page = await ouvrir(db);
  assert.equal(await ouvrirFiche(page), 'ouverte');
  await page.evaluate(() => sjFicheOnglet('chrono'));
  await page.waitForSelector('.tl-an');
  const r = await page.evaluate(() => {
    const an = document.querySelector('.tl-an'), cadre = document.querySelector('.tl-defile').getBoundingClientRect();
    const b = an.getBoundingClientRect();
    return { texte: an.textContent, l: b.left, r: b.right, cl: cadre.left, cr: cadre.right,
      zoom: [...document.querySelectorAll('[data-tl="moins"], [data-tl="plus"]')].map((x) => x.textContent.codePointAt(0)) };
  });
  assert.equal(r.texte, '2026');
  assert.ok(r.l >= r.cl && r.r <= r.cr, 'l’année tient dans le cadre de la frise : ' + JSON.stringify(r));
  // Ni les formes pleine chasse (U+FF0D, U+FF0B) ni d'autres hors des blocs latins et mathématiques courants.
  for (const c of r.zoom) assert.ok(c < 0x2300, 'caractère du zoom U+' + c.toString(16));
  await page.context().close();
});
