// Les pages de Zezevovovo aux trois largeurs (fenêtre, fenêtre minimale, téléphone), de jour et de nuit,
// mesurées par leurs boîtes : le tableau « Litiges par étape » tient dans la page, une référence, une
// date ou un montant ne se coupe jamais (le tableau défile à la place), la recherche du journal garde
// la hauteur d'un champ, l'image des états vides tient dans la largeur, et tout ce qu'on touche fait au
// moins 24 × 24 px. Les captures restent dans le dossier temporaire (ordalis-ecrans-largeurs).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ouvrirNavigateur, demarrageFini, semerProfil, TAILLES_ECRANS: TAILLES } = require('./navigateur.js');

const CAPTURES = path.join(os.tmpdir(), 'ordalis-ecrans-largeurs');
const PID = 'p1767225600000';

let nav;
test.before(async () => { fs.mkdirSync(CAPTURES, { recursive: true }); nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

function jour(n) {
  const d = new Date(2026, 11, 16 + n);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Des noms longs, des références à tiret, des montants à espaces : ce qui se coupait.
function base() {
  const soc = ['Atelier Verneuil et Associés', 'Brasserie du Canal Saint-Martin'].map((nom, i) => ({
    ref: 'SOC-' + (i + 1), nom, forme: 'SAS', siren: '552100554', pays: 'France', stat: 'Active', tags: ['Fournisseur'] }));
  const ctr = [1, 2, 3].map(i => ({
    ref: 'CTR-000' + i, titre: 'Contrat ' + i + ' de fourniture de matériel', type: 'Fourniture', partie: 'Cobalt Logistique',
    soc: soc[0].nom, debut: jour(-200), fin: jour(20 * i), val: '45000', stat: 'En cours', tags: ['Achats'] }));
  const stats = ['Actif', 'En appel', 'Transactionnel', 'Cloture - gagne', 'Cloture - perdu'];
  const lit = Array.from({ length: 10 }, (_, i) => ({
    ref: 'LIT-000' + (i + 1), obj: 'Contrat de fourniture impayé ' + (i + 1), adv: 'Société Adverse ' + (i + 1),
    jur: 'Tribunal de commerce de Paris', stat: stats[i % 5], niv: ['Faible', 'Modere', 'Eleve', 'Critique'][i % 4],
    risque: String(45000 * (i + 1)), honoraires: '1200', aud: jour(3 + i), date: jour(-300 - 200 * i), ctr: 'CTR-0001',
    tags: ['Recouvrement'], events: [{ date: jour(-10), type: 'Audience', desc: 'Renvoi' }] }));
  lit[0].date_dec = jour(-100);
  const cons = [{ ref: 'CONS-0001', obj: 'Clause de non-concurrence', dem: 'Direction commerciale', pri: 'Haute', stat: 'En cours', date: jour(-3), tags: [] }];
  return { soc, ctr, lit, cons, _journal: [{ type: 'create', titre: 'Litige créé', desc: 'LIT-0001', date: new Date(2026, 11, 15).toISOString() }] };
}

async function ouvrir(l, h, clair, db = base()) {
  const page = await nav.nouvellePage({ viewport: { width: l, height: h } });
  await semerProfil(page, PID, db, {
    ['sjp-' + PID + '-alertes-vues']: new Date().toISOString().slice(0, 10), droit_sombre: clair ? '0' : '1',
  });
  await page.goto(nav.base + 'diligences.html');
  await demarrageFini(page);
  await page.evaluate(() => document.getElementById('notif-close-btn')?.click());
  return page;
}

async function montrer(page, nom, avant) {
  await page.evaluate(([nom, avant]) => { window.goPage(nom); if (avant) document.querySelector(avant)?.click(); scrollTo(0, 0); }, [nom, avant]);
  await page.waitForTimeout(150);
  // Le journal se dessine après le fondu (190 ms) : sa ligne, ou son état vide, doit être là.
  if (nom === 'journal') await page.waitForFunction(() => document.getElementById('journal-list').children.length > 0);
}

const capture = (page, nom) => page.screenshot({ path: path.join(CAPTURES, nom + '.png') });

// Ce qui déborde de la page sur le côté : sa largeur de défilement au-delà de la fenêtre.
const debordement = page => page.evaluate(() => document.documentElement.scrollWidth - innerWidth);

// Les mots coupés dans les cellules montrées de `sel` : un mot (suite de caractères sans espace
// ordinaire ; une espace insécable n'en sépare pas deux) dont le texte occupe plus d'une ligne. Un nom
// composé peut passer à la ligne après son trait d'union ; une référence (« LIT-0001 ») jamais.
const motsCoupes = (page, sel) => page.evaluate((sel) => {
  const coupes = [];
  for (const cellule of document.querySelectorAll(sel)) {
    if (!cellule.getClientRects().length) continue;
    const marche = document.createTreeWalker(cellule, NodeFilter.SHOW_TEXT);
    for (let n = marche.nextNode(); n; n = marche.nextNode()) {
      const re = /[A-Z]{2,}-[\dA-Z-]*\d|[^ \t\n\r-]+-?/g;
      for (let m = re.exec(n.data); m; m = re.exec(n.data)) {
        const r = document.createRange();
        r.setStart(n, m.index);
        r.setEnd(n, m.index + m[0].length);
        const hauts = new Set([...r.getClientRects()].filter(x => x.width > 0).map(x => Math.round(x.top)));
        if (hauts.size > 1) coupes.push(m[0]);
      }
    }
  }
  return coupes;
}, sel);

// Les cibles montrées (boutons, listes, champs, liens-boutons, en-têtes cliquables) de moins de
// 24 × 24 px, hors liens pris dans une phrase.
const ciblesPetites = (page, sel) => page.evaluate((sel) => [...document.querySelectorAll(sel)].filter(e => {
  const r = e.getBoundingClientRect();
  if (!r.width || !r.height || getComputedStyle(e).visibility === 'hidden') return false;
  if (e.closest('.sr-only, [hidden]')) return false;
  if (e.tagName === 'A' && !e.classList.contains('btn') && e.closest('p, li, td, .set-aide')) return false;
  return r.width < 24 || r.height < 24;
}).map(e => `${e.tagName.toLowerCase()}.${e.className || e.id} ${Math.round(e.getBoundingClientRect().width)}×${Math.round(e.getBoundingClientRect().height)}`), sel);

const CIBLES = (zone) => ['button', 'select', 'input:not([type=hidden])', 'a[href]', '[role=button]', 'summary']
  .map(s => zone + ' ' + s).join(', ');

for (const [l, h] of TAILLES) {
  for (const clair of [true, false]) {
    const nom = `${l}x${h}-${clair ? 'jour' : 'nuit'}`;

    test(`litiges par étape : cinq colonnes dans la page, cartes lisibles (${nom})`, async () => {
      const page = await ouvrir(l, h, clair);
      await montrer(page, 'kanban');
      await capture(page, 'kanban-' + nom);
      assert.equal(await debordement(page), 0, 'la page ne défile pas sur le côté');
      const m = await page.evaluate(() => {
        const zone = document.getElementById('kanban-board').getBoundingClientRect();
        const cols = [...document.querySelectorAll('.kanban-col')].map(c => c.getBoundingClientRect());
        const carte = document.querySelector('.kanban-card'), bouton = carte.querySelector('.kanban-open');
        const st = getComputedStyle(bouton);
        const pied = [...document.querySelectorAll('.kanban-foot')].map(f => {
          const a = f.querySelector('.kanban-risque').getBoundingClientRect(), b = f.querySelector('.kanban-niv').getBoundingClientRect();
          return { ecart: b.left - a.right, dessous: b.top >= a.bottom };
        });
        return {
          zone: { l: zone.left, r: zone.right }, cols: cols.map(c => ({ l: c.left, r: c.right, w: c.width, h: c.height, t: c.top })),
          bouton: { fond: st.backgroundColor, bord: st.borderTopWidth, police: st.fontFamily, gauche: bouton.getBoundingClientRect().left },
          carte: { police: getComputedStyle(carte).fontFamily, gauche: carte.getBoundingClientRect().left + parseFloat(getComputedStyle(carte).paddingLeft) + parseFloat(getComputedStyle(carte).borderLeftWidth) },
          pied,
        };
      });
      assert.equal(m.cols.length, 5);
      for (const c of m.cols) {
        assert.ok(c.l >= m.zone.l - 0.5 && c.r <= m.zone.r + 0.5, `colonne dans le tableau : ${JSON.stringify(c)} / ${JSON.stringify(m.zone)}`);
        assert.ok(c.w >= 210 - 0.5, 'une colonne fait au moins 210 px : ' + c.w);
        assert.ok(c.h >= 200 - 0.5, 'une colonne fait au moins 200 px de haut : ' + c.h);
      }
      // Des colonnes côte à côte, séparées de 14 px.
      const ligne = m.cols.filter(c => Math.abs(c.t - m.cols[0].t) < 1);
      for (let k = 1; k < ligne.length; k++) assert.ok(Math.abs(ligne[k].l - ligne[k - 1].r - 14) <= 1, 'écart de 14 px entre colonnes');
      // Le titre de la carte : un texte de la carte, pas un bouton gris du navigateur.
      assert.equal(m.bouton.fond, 'rgba(0, 0, 0, 0)', 'le bouton du titre n’a pas de fond propre');
      assert.equal(m.bouton.bord, '0px');
      assert.equal(m.bouton.police, m.carte.police, 'le titre prend la police de la carte');
      assert.ok(Math.abs(m.bouton.gauche - m.carte.gauche) <= 1, 'le titre part du bord du contenu de la carte');
      // Le montant et le niveau sont deux pastilles séparées.
      assert.ok(m.pied.length >= 5);
      for (const p of m.pied) assert.ok(p.dessous || p.ecart >= 6, 'montant et niveau séparés : ' + JSON.stringify(p));
      assert.deepEqual(await motsCoupes(page, '.kanban-card'), [], 'rien ne se coupe dans une carte');
      assert.deepEqual(await ciblesPetites(page, CIBLES('#page-kanban')), []);
      assert.deepEqual(page.erreurs || [], []);
      await page.context().close();
    });

    test(`registres, prescription, journal : rien ne se coupe, tout se touche (${nom})`, async () => {
      const page = await ouvrir(l, h, clair);
      for (const [p, avant] of [['societes'], ['contrats'], ['litiges', '#lit-v-crd'], ['contrats', '#ctr-v-crd'], ['litiges', '#lit-v-tbl'], ['contrats', '#ctr-v-tbl'], ['consultations'],
        ['prescription', '[data-presc-vue="liste"]'], ['journal']]) {
        await montrer(page, p, avant);
        await capture(page, p + '-' + nom);
        assert.equal(await debordement(page), 0, p + ' : la page ne défile pas sur le côté');
        assert.deepEqual(await motsCoupes(page, `#page-${p} td, #page-${p} .journal-entry`), [], p + ' : aucun mot coupé');
        assert.deepEqual(await ciblesPetites(page, CIBLES('#page-' + p)), [], p + ' : cibles d’au moins 24 × 24 px');
      }
      // Les tableaux trop larges défilent dans leur cadre.
      await montrer(page, 'litiges');
      const cadre = await page.evaluate(() => { const t = document.querySelector('#page-litiges .tw'); return { client: t.clientWidth, defile: t.scrollWidth, x: getComputedStyle(t).overflowX }; });
      assert.equal(cadre.x, 'auto');
      // La recherche du journal garde la hauteur d'un champ quand les filtres passent l'un sous l'autre.
      await montrer(page, 'journal');
      const champ = await page.evaluate(() => document.getElementById('journal-search').getBoundingClientRect().height);
      assert.ok(champ <= 48, 'le champ de recherche du journal garde sa hauteur : ' + champ);
      assert.deepEqual(page.erreurs || [], []);
      await page.context().close();
    });
  }
}

// L'image d'un état vide (accueil d'une base vide, journal vide) tient dans sa zone à chaque largeur.
test('états vides : l’image tient dans la page', async () => {
  for (const [l, h] of TAILLES) {
    const page = await ouvrir(l, h, true, { soc: [], ctr: [], lit: [], cons: [] });
    for (const p of ['dashboard', 'journal']) {
      await montrer(page, p);
      await page.waitForFunction((p) => document.querySelector(`#page-${p} .vide-image`)?.naturalWidth > 0, p);
      await capture(page, `vide-${p}-${l}`);
      const m = await page.evaluate((p) => {
        const img = document.querySelector(`#page-${p} .vide-image`);
        const a = img.getBoundingClientRect(), z = img.parentElement.getBoundingClientRect();
        return { img: { l: a.left, r: a.right, w: a.width }, zone: { l: z.left, r: z.right } };
      }, p);
      assert.ok(m.img.w > 0 && m.img.w <= 220, `${p} ${l} : largeur de l’image ${m.img.w}`);
      assert.ok(m.img.l >= m.zone.l && m.img.r <= m.zone.r, `${p} ${l} : l’image reste dans sa zone ${JSON.stringify(m)}`);
    }
    await page.context().close();
  }
});
