// Les pages de la suite aux trois tailles (1280 × 860, le minimum de la fenêtre 860 × 560, un
// téléphone 390 × 844), de jour et de nuit : captures à regarder (dossier ORDALIS_CAPTURES, sinon
// ordalis-captures sous le dossier temporaire), barre du haut sur une ligne, rien qui déborde, bouton
// de thème à droite, couleurs de nuit lisibles ; le menu « Outils » ; les outils absents annoncés.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ouvrirNavigateur, TAILLES_ECRANS: TAILLES } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const CAPTURES = process.env.ORDALIS_CAPTURES || path.join(os.tmpdir(), 'ordalis-captures');
// Page, bouton du thème.
const PAGES = [['Hub.html', '#theme-toggle'], ['quantieme.html', '#bt-nuit'], ['codes.html', '#theme-toggle'],
  ['confidentialite.html', '#theme-toggle']];

async function ouvrir(page, largeur, hauteur, nuit, stockage = {}) {
  const p = await nav.nouvellePage({ viewport: { width: largeur, height: hauteur } });
  await p.addInitScript(([n, s]) => {
    localStorage.setItem('droit_sombre', n ? '1' : '0');
    localStorage.setItem('quantieme_vu', '1');
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, [nuit, stockage]);
  await p.goto(nav.base + page);
  await p.waitForFunction(() => document.querySelector('[data-ordalis-nav]').dataset.qvnRempli === '1');
  await p.evaluate(() => document.fonts.ready);
  return p;
}

// Rapport de contraste WCAG entre une couleur de texte et le fond réellement peint derrière elle
// (les fonds translucides composés sur ceux de dessous, jusqu'au corps).
function contraste(el) {
  const rgba = c => { const m = c.match(/[\d.]+/g).map(Number); return [m[0], m[1], m[2], m.length > 3 ? m[3] : 1]; };
  const sur = (haut, bas) => [0, 1, 2].map(i => haut[i] * haut[3] + bas[i] * (1 - haut[3])).concat(1);
  const couches = [];
  for (let n = el; n; n = n.parentElement) couches.push(rgba(getComputedStyle(n).backgroundColor));
  let fond = [255, 255, 255, 1];
  for (const c of couches.reverse()) fond = sur(c, fond);
  const texte = sur(rgba(getComputedStyle(el).color), fond);
  const lum = c => { const [r, g, b] = c.slice(0, 3).map(v => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }); return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
  const [a, b] = [lum(texte), lum(fond)].sort((x, y) => y - x);
  return (a + 0.05) / (b + 0.05);
}

test('captures et mise en page : quatre pages, trois tailles, jour et nuit', async (t) => {
  fs.mkdirSync(CAPTURES, { recursive: true });
  t.diagnostic('captures : ' + CAPTURES);
  for (const [page, theme] of PAGES) {
    for (const [largeur, hauteur] of TAILLES) {
      for (const nuit of [false, true]) {
        const nom = `${page.replace('.html', '')}-${largeur}x${hauteur}-${nuit ? 'nuit' : 'jour'}`;
        const p = await ouvrir(page, largeur, hauteur, nuit);
        await p.screenshot({ path: path.join(CAPTURES, nom + '.png') });
        const m = await p.evaluate(([sel, fn]) => {
          const barre = document.querySelector('header');
          const b = document.querySelector(sel).getBoundingClientRect();
          const sousTitres = [...document.querySelectorAll('.qvo-onglet small')].filter(s => s.getClientRects().length);
          return {
            debord: document.scrollingElement.scrollWidth - innerWidth,
            barre: barre.getBoundingClientRect().height,
            themeDroite: innerWidth - b.right, themeHaut: b.top,
            sombre: document.body.classList.contains('sombre'),
            contrastes: sousTitres.map(s => new Function('return ' + fn)()(s)),
          };
        }, [theme, contraste.toString()]);
        assert.equal(m.debord, 0, nom + ' : la page déborde');
        assert.ok(m.barre <= 76, `${nom} : barre de ${m.barre} px`);
        assert.ok(m.themeDroite <= 24 && m.themeHaut < m.barre, `${nom} : bouton du thème à ${m.themeDroite} px du bord`);
        assert.equal(m.sombre, nuit, nom);
        for (const c of m.contrastes) assert.ok(c >= 4.5, `${nom} : sous-titre d'onglet à ${c.toFixed(2)}:1`);
        assert.deepEqual(p.erreurs || [], [], nom);
        await p.context().close();
      }
    }
  }
});

test('nuit : le sous-titre des onglets change de couleur avec le thème', async () => {
  for (const page of ['codes.html', 'quantieme.html']) {
    const couleur = async nuit => {
      const p = await ouvrir(page, 1280, 860, nuit);
      const c = await p.evaluate(() => getComputedStyle(document.querySelector('.qvo-onglet small')).color);
      await p.context().close();
      return c;
    };
    assert.notEqual(await couleur(true), await couleur(false), page);
  }
});

test('menu « Outils » : fermé quand le focus en sort et sur Échap', async () => {
  const p = await ouvrir('codes.html', 1280, 860, false);
  const ouvert = () => p.evaluate(() => !document.querySelector('.qvn-liste').hidden);
  await p.click('.qvn-menu');
  assert.equal(await ouvert(), true);
  // Tab jusqu'à sortir du menu : il se ferme, les onglets restent découverts.
  for (let i = 0; i < 12 && await p.evaluate(() => !!document.activeElement.closest('.qvn-liste')); i++) await p.keyboard.press('Tab');
  assert.equal(await p.evaluate(() => document.activeElement.closest('[data-ordalis-nav]') === null ||
    document.activeElement.classList.contains('qvn-chercher')), true);
  assert.equal(await ouvert(), false);
  // Échap, le focus sur le bouton du menu ou dans la liste : fermé, le focus revient au bouton.
  for (const depuis of ['.qvn-menu', '.qvn-lien']) {
    await p.click('.qvn-menu');
    await p.focus(depuis);
    await p.keyboard.press('Escape');
    assert.equal(await ouvert(), false, depuis);
    assert.equal(await p.evaluate(() => document.activeElement.classList.contains('qvn-menu')), true, depuis);
  }
  await p.context().close();
});

test('les outils absents de cette version sont annoncés là où ils sont proposés', async () => {
  const ABSENTS = ['flashcards.html', 'fiches-arret.html', 'considerant.html'];
  const p = await ouvrir('Hub.html', 1280, 860, false);
  const tuiles = await p.evaluate(() => [...document.querySelectorAll('.hub-tuile')].map(a =>
    [a.getAttribute('href'), /Pas encore disponible/.test(a.innerText)]));
  assert.equal(tuiles.length, 6);
  for (const [page, annonce] of tuiles) assert.equal(annonce, ABSENTS.includes(page), page);
  await p.click('.qvn-menu');
  const menu = await p.evaluate(() => [...document.querySelectorAll('.qvn-lien')].map(a =>
    [a.getAttribute('href'), /Pas encore disponible/.test(a.innerText)]));
  assert.equal(menu.length, 6);
  for (const [page, annonce] of menu) assert.equal(annonce, ABSENTS.includes(page), page);
  await p.context().close();

  const q = await ouvrir('quantieme.html', 1280, 860, false);
  const onglets = await q.evaluate(() => [...document.querySelectorAll('.qvo-onglet')].map(a =>
    [a.getAttribute('href'), /Pas encore disponible/.test(a.innerText)]));
  assert.deepEqual(onglets, [['diligences.html', false], ['considerant.html', true], ['quantieme.html', false]]);
  await q.context().close();
});

test('recherche de codes.html : une affaire de l’agenda sous le nom de sa procédure', async () => {
  const agenda = JSON.stringify({ v: 1, quand: '2026-03-02T09:00:00.000Z', dossiers: [
    { v: 1, procedure: 'surendettement', depart: '2026-03-02', dossier: 'Famille Martin' }] });
  const p = await ouvrir('codes.html', 1280, 860, false, { quantieme_agenda: agenda });
  // La table des procédures arrive à la demande (ou jamais : l'essai échoue alors sur le nom).
  await p.evaluate(() => new Promise((ok) => {
    addEventListener('ordalis-fouille', () => { if (typeof PROCEDURES !== 'undefined') ok(); });
    setTimeout(ok, 3000);
    OrdalisFouille.indexer();
    if (typeof PROCEDURES !== 'undefined') ok();
  }));
  const lignes = await p.evaluate(() => JSON.stringify(OrdalisFouille.chercher('Martin')));
  assert.doesNotMatch(lignes, /"surendettement"|Affaire · surendettement/);
  assert.match(lignes, /Surendettement des particuliers/);
  await p.context().close();
});
