// Les écrans du suivi tels qu'on les voit, dans Chromium, aux trois largeurs (fenêtre, fenêtre minimale,
// téléphone) et dans les deux thèmes : bandeau du jour, fenêtres de détail, graphiques, calendrier, vue
// 360°, fiche imprimée. Chaque passage laisse ses captures dans le dossier temporaire du système
// (ordalis-ecrans-suivi) pour qu'on les regarde.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ouvrirNavigateur, semerProfil, TAILLES_ECRANS: TAILLES } = require('./navigateur.js');

const CAPTURES = path.join(os.tmpdir(), 'ordalis-ecrans-suivi');
const PID = 'p1767225600000';

let nav;
test.before(async () => { fs.mkdirSync(CAPTURES, { recursive: true }); nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

function jour(n) {
  const d = new Date(2026, 11, 16 + n);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Une base fictive qui remplit chaque écran : échéances proches (bandeau), niveaux et types variés.
function base() {
  const soc = ['Atelier Verneuil', 'Brasserie du Canal', 'Cobalt Logistique'].map((nom, i) => ({ ref: 'SOC-' + (i + 1), nom, forme: 'SAS', stat: 'Active', tags: [] }));
  const ctr = ['Fourniture', 'Prestation de services', 'Fourniture', 'NDA'].map((type, i) => ({
    ref: 'CTR-000' + (i + 1), titre: 'Contrat ' + (i + 1), type, partie: soc[(i + 1) % 3].nom, soc: soc[i % 3].nom,
    debut: jour(-200 + i * 30), fin: jour([2, 6, 20, 90][i]), val: '10000', stat: 'En cours', tags: [] }));
  const lit = ['Faible', 'Critique', 'Eleve'].map((niv, i) => ({
    ref: 'LIT-000' + (i + 1), obj: 'Litige ' + (i + 1), adv: 'Adverse ' + (i + 1), jur: 'Tribunal de commerce de Paris', stat: 'Actif',
    niv, risque: String(10000 * (i + 1)), aud: jour(3 + i), date: jour(-300 + i * 40), tags: [],
    // Vingt-quatre étapes sur quatre ans : la frise dépasse largement une page.
    events: Array.from({ length: 24 }, (_, k) => ({ date: jour(-1400 + k * 60), type: ['Mise en demeure', 'Assignation', 'Audience', 'Expertise'][k % 4], desc: 'Étape ' + (k + 1), doc: '' })),
    temps: [{ id: 't1', date: jour(-2), min: 67, desc: 'Rédaction' }], taux: 187.5 }));
  return { soc, ctr, lit, cons: [] };
}

async function ouvrir(l, h, clair) {
  const page = await nav.nouvellePage({ viewport: { width: l, height: h } });
  await page.clock.install({ time: new Date('2026-12-16T10:00:00') });
  await semerProfil(page, PID, base(), { droit_sombre: clair ? '0' : '1' });
  await page.goto(nav.base + 'diligences.html');
  await page.waitForLoadState('load');
  await page.clock.runFor(800);
  return page;
}

async function capture(page, nom) {
  await page.screenshot({ path: path.join(CAPTURES, nom + '.png') });
}

// Boîte d'un élément, ou null s'il n'est pas rendu.
const boite = (page, sel) => page.evaluate((s) => {
  const el = document.querySelector(s);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return r.width || r.height ? { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height } : null;
}, sel);

// Vrai quand la couleur de fond est pleinement opaque.
const opaque = (page, sel) => page.evaluate((s) => {
  const c = getComputedStyle(document.querySelector(s)).backgroundColor;
  const m = /rgba?\(([^)]+)\)/.exec(c);
  if (!m) return false;
  const p = m[1].split(',').map((x) => parseFloat(x));
  return p.length < 4 || p[3] === 1;
}, sel);

// Les éléments montrés de `sel` qu'un autre recouvre en leur centre (ce qu'on toucherait à sa place).
const recouverts = (page, sel) => page.evaluate((s) => [...document.querySelectorAll(s)].filter((e) => {
  const r = e.getBoundingClientRect();
  const x = r.left + r.width / 2, y = r.top + r.height / 2;
  if (!r.width || !r.height || x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false;
  // Hors de la partie visible d'une liste qui défile (le menu) : rien à toucher là.
  for (let p = e.parentElement; p; p = p.parentElement) {
    if (!/(auto|scroll|hidden)/.test(getComputedStyle(p).overflowY)) continue;
    const c = p.getBoundingClientRect();
    if (y < c.top || y > c.bottom) return false;
  }
  const dessus = document.elementFromPoint(x, y);
  return !dessus || !(e === dessus || e.contains(dessus));
}).map((e) => e.id || e.className || e.textContent.trim().slice(0, 30)), sel);

for (const [l, h] of TAILLES) {
  for (const clair of [true, false]) {
    const nom = `${l}x${h}-${clair ? 'clair' : 'nuit'}`;

    test(`bandeau du jour, indicateurs, graphiques (${nom})`, async () => {
      const page = await ouvrir(l, h, clair);
      // Le bandeau : une barre fixe à droite du menu, qui ne pousse pas la page.
      const menu = await page.evaluate(() => Math.max(0, document.getElementById('sidebar').getBoundingClientRect().right));
      const bandeau = await boite(page, '#notif-banner');
      assert.ok(bandeau, 'le bandeau du jour est montré');
      await capture(page, 'bandeau-' + nom);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('notif-banner')).position), 'fixed');
      assert.ok(Math.abs(bandeau.l - (l > 768 ? menu : 0)) <= 1, `le bandeau part du bord du menu (${bandeau.l} / ${menu})`);
      // Ni les onglets de la suite ni le menu ne passent dessous : chacun reste ce qu'on touche. Le
      // bandeau se tient à côté des onglets (en haut, jusqu'à eux) ou dessous (jusqu'au bord droit).
      const onglets = await boite(page, '.dil-outils [data-ordalis-outils]');
      if (bandeau.t === 0) assert.ok(bandeau.r <= onglets.l && onglets.l - bandeau.r <= 16, `à côté des onglets (${bandeau.r} / ${onglets.l})`);
      else assert.ok(Math.abs(bandeau.t - onglets.b) <= 1 && Math.abs(bandeau.r - l) <= 1, `sous les onglets, jusqu’au bord droit (${JSON.stringify(bandeau)})`);
      assert.ok(bandeau.r - bandeau.l >= 300, 'assez large pour ses lignes');
      assert.deepEqual(await recouverts(page, '.dil-outils a, #sidebar .logo-actions button, #sidebar .nav-item, #sidebar .qvn-sb a, #sidebar .qvn-sb button, #mobile-menu-btn'), []);
      const outils = await boite(page, '#sidebar .qvn-menu');
      if (outils && outils.l >= 0) {
        await page.click('#sidebar .qvn-menu');
        assert.deepEqual(await recouverts(page, '#sidebar .qvn-liste a, #sidebar .qvn-liste button'), [], 'le menu des outils reste au-dessus');
        await page.keyboard.press('Escape');
      }
      assert.ok(await opaque(page, '#notif-banner'), 'le bandeau cache ce qui passe dessous');
      const mainAvec = await boite(page, '#main');
      // Sa croix est bien ce qu'on touche à son centre, et la fermer ne déplace rien.
      const croix = await boite(page, '#notif-close-btn');
      const touche = await page.evaluate(([x, y]) => { const e = document.elementFromPoint(x, y); return !!e && !!e.closest('#notif-close-btn'); }, [croix.l + croix.w / 2, croix.t + croix.h / 2]);
      assert.ok(touche, 'la croix du bandeau n’est recouverte par rien');
      await page.mouse.click(croix.l + croix.w / 2, croix.t + croix.h / 2);
      assert.equal(await boite(page, '#notif-banner'), null, 'fermé, le bandeau ne prend plus de place');
      const mainSans = await boite(page, '#main');
      assert.equal(mainSans.l, mainAvec.l, 'la page ne bouge pas');
      if (l > 768) assert.ok(Math.abs(mainSans.l - menu) <= 1, 'la colonne commence au bord du menu');
      // La page défilée, le bandeau remonte en haut de la fenêtre, toujours hors du bouton de menu.
      await page.evaluate(() => { document.getElementById('notif-banner').classList.add('show'); scrollTo(0, 400); });
      await page.waitForFunction((l) => { const r = document.getElementById('notif-banner').getBoundingClientRect(); return r.top === 0 && Math.abs(r.right - l) <= 1; }, l);
      assert.deepEqual(await recouverts(page, '#mobile-menu-btn, #notif-close-btn'), []);
      await page.evaluate(() => { document.getElementById('notif-banner').classList.remove('show'); scrollTo(0, 0); });

      // La croix de masquage d'une tuile ne se voit qu'au survol (pointeur fin).
      const croixTuile = () => page.evaluate(() => getComputedStyle(document.querySelector('#dash-kpis .kpi .kpi-hide')).opacity);
      assert.equal(await croixTuile(), '0');
      await page.hover('#dash-kpis .kpi .kpi-lbl');
      await page.clock.runFor(300);
      assert.equal(await croixTuile(), '1');

      // La fenêtre de détail d'une tuile : un panneau opaque, libellés et valeurs séparés.
      await page.click('#dash-kpis .kpi .kpi-lbl');
      await page.clock.runFor(100);
      await capture(page, 'indicateur-' + nom);
      assert.ok(await opaque(page, '.fm-pop'), 'la fenêtre de détail n’est pas transparente');
      const pop = await boite(page, '.fm-pop');
      assert.ok(pop.l >= 0 && pop.r <= l && pop.t >= 0 && pop.b <= h, 'la fenêtre tient dans la vue');
      const lignes = await page.evaluate(() => [...document.querySelectorAll('.fm-pop-row')].map((r) => {
        const a = r.querySelector('.fm-pop-l').getBoundingClientRect(), b = r.querySelector('.fm-pop-v').getBoundingClientRect();
        return { ecart: b.left - a.right, meme: Math.abs(a.top - b.top) < 4, bas: r.getBoundingClientRect().bottom };
      }));
      assert.ok(lignes.length >= 5);
      for (const x of lignes) assert.ok(x.meme && x.ecart >= 8, 'libellé et valeur côte à côte, séparés : ' + JSON.stringify(x));
      await page.keyboard.press('Escape');

      // Les barres : une longueur à la mesure du nombre, la plus longue pleine.
      await page.evaluate(() => { document.getElementById('acc-stats').open = true; document.querySelector('.charts').scrollIntoView(); });
      await page.clock.runFor(100);
      await capture(page, 'graphiques-' + nom);
      const barres = await page.evaluate(() => [...document.querySelectorAll('#chart-c .bar-row')].map((r) => ({
        n: +r.querySelector('.bar-val').textContent, fond: r.querySelector('.bar-track').getBoundingClientRect().width,
        barre: r.querySelector('.bar-fill').getBoundingClientRect().width, teinte: getComputedStyle(r.querySelector('.bar-fill')).backgroundColor,
      })));
      const fourniture = barres.find((b) => b.n === 2), prestation = barres.find((b) => b.n === 1), vide = barres.find((b) => b.n === 0);
      assert.ok(fourniture.fond > 30, 'la piste a une largeur');
      assert.ok(Math.abs(fourniture.barre - fourniture.fond) <= 1, 'la plus grande barre remplit sa piste');
      assert.ok(Math.abs(prestation.barre - fourniture.barre / 2) <= 2, 'moitié du nombre, moitié de la longueur');
      assert.ok(vide.barre <= 1, 'zéro : pas de barre');
      assert.notEqual(fourniture.teinte, 'rgba(0, 0, 0, 0)');
      assert.deepEqual(page.erreurs || [], []);
      await page.context().close();
    });

    test(`échéances et audiences, vue 360° (${nom})`, async () => {
      const page = await ouvrir(l, h, clair);
      await page.click('#notif-close-btn');
      await page.evaluate(() => { window.goPage('calendrier'); window.calVue('cal'); });
      await page.clock.runFor(300);
      await capture(page, 'calendrier-' + nom);
      // La ligne des jours est une rangée de sept colonnes alignées sur la grille.
      const alignement = await page.evaluate(() => {
        const jours = [...document.querySelectorAll('.cal-days span')].map((s) => s.getBoundingClientRect());
        const cases = [...document.querySelectorAll('#cal-grid .cal-cell')].slice(0, 7).map((c) => c.getBoundingClientRect());
        return { jours: jours.map((r) => [Math.round(r.left), Math.round(r.top)]), cases: cases.map((r) => [Math.round(r.left), Math.round(r.right), Math.round(r.top)]) };
      });
      assert.equal(new Set(alignement.jours.map((j) => j[1])).size, 1, 'les sept jours sur une ligne');
      alignement.jours.forEach(([x, y], k) => {
        assert.ok(x >= alignement.cases[k][0] - 1 && x <= alignement.cases[k][1], `« ${['Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam', 'Dim'][k]} » au-dessus de sa colonne`);
        assert.ok(y < alignement.cases[k][2]);
      });
      const grille = await boite(page, '#cal-grid'), legende = await boite(page, '.cal-legende'), liste = await boite(page, '.cal-sidebar');
      assert.ok(legende.t >= grille.b && legende.t - grille.b < 40, 'la légende suit la grille');
      if (l > 1024) assert.ok(liste.l >= grille.r && liste.t < grille.b, 'la liste des prochains événements à côté de la grille');
      else assert.ok(liste.t >= legende.b, 'la liste sous la grille sur un écran étroit');
      assert.ok(grille.r <= l, 'la grille tient dans la largeur');
      // Un jour : sa fenêtre de détail, opaque.
      await page.click(`.cal-cell[data-date="${jour(2)}"]`);
      await page.clock.runFor(100);
      await capture(page, 'calendrier-jour-' + nom);
      assert.ok(await opaque(page, '.fm-pop'));
      assert.match(await page.textContent('.fm-pop'), /Contrat 1/);
      await page.keyboard.press('Escape');

      // La vue 360° ouverte par référence montre la société dans son choix.
      await page.evaluate(() => window.loadVue360('SOC-2'));
      await page.clock.runFor(400);
      await capture(page, 'vue360-' + nom);
      assert.equal(await page.$eval('#v360-sel', (s) => s.options[s.selectedIndex].textContent), 'Brasserie du Canal');
      assert.match(await page.textContent('#v360-content'), /Contrats \(\d\)/);
      await page.evaluate(() => window.goPage('vue360'));
      await page.clock.runFor(200);
      assert.equal(await page.$eval('#v360-sel', (s) => s.options[s.selectedIndex].textContent), 'Brasserie du Canal', 'revenir sur la page garde le choix');
      assert.deepEqual(page.erreurs || [], []);
      await page.context().close();
    });
  }
}

test('fiche imprimée : toute la chronologie, pas le panneau du temps', async () => {
  const page = await ouvrir(1280, 860, true);
  await page.click('#notif-close-btn');
  await page.evaluate(() => { window.goPage('litiges'); window.openTimeline(0); });
  await page.clock.runFor(400);
  await page.emulateMedia({ media: 'print' });
  await page.screenshot({ path: path.join(CAPTURES, 'fiche-imprimee.png'), fullPage: true });
  const r = await page.evaluate(() => {
    const vu = (el) => !!el && getComputedStyle(el).display !== 'none' && el.getBoundingClientRect().height > 0;
    const items = [...document.querySelectorAll('#tl-liste-impression li')].filter(vu);
    return {
      temps: vu(document.getElementById('tps-panneau')), frise: vu(document.getElementById('tl-frise')),
      lignes: items.map((li) => li.textContent), largeur: Math.max(...items.map((li) => li.getBoundingClientRect().right)),
      page: document.documentElement.clientWidth,
    };
  });
  assert.equal(r.temps, false, 'le panneau du temps ne s’imprime pas');
  assert.equal(r.frise, false, 'la frise, plus large que la page, laisse place à la liste');
  assert.equal(r.lignes.length, 24, 'chaque événement a sa ligne');
  assert.match(r.lignes[0], /^\d{2}\/\d{2}\/\d{4}Mise en demeureÉtape 1$/);
  assert.match(r.lignes[23], /Étape 24$/);
  assert.ok(r.largeur <= r.page, 'rien ne dépasse la page');
  await page.context().close();
});
