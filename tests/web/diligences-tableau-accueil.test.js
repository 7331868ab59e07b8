// L'accueil de Zezevovovo dans Chromium, à date fixe : tuiles, salutation, alertes, fenêtres de
// détail, ordre des tuiles, bandeau du jour. Les services des autres parties de la page sont
// remplacés par de petites doublures quand ils manquent encore ; celles de la page l'emportent.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

const NB = '\u00a0';
let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Samedi 10 janvier 2026, 9 h 30 à Paris.
const MAINTENANT = new Date('2026-01-10T09:30:00+01:00');

function doublures() {
  const def = (nom, f) => { if (typeof window[nom] !== 'function') window[nom] = f; };
  window.__actions = [];
  window.__pages = [];
  addEventListener('DOMContentLoaded', () => {
    def('sjKey', (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[-\u2010-\u2015]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase());
    def('esc', (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'));
    def('jxBadge', (d) => (d ? '<span class="jx">' + d + '</span>' : ''));
    def('sb', (s) => '<span class="badge">' + window.esc(s) + '</span>');
    def('rb', (s) => '<span class="badge">' + window.esc(s) + '</span>');
    def('goPage', (p) => window.__pages.push(p));
    def('openTimeline', () => {});
    def('showDetailModal', () => {});
    // L'interpréteur d'actions de la page est remplacé par un espion.
    window.sjExecuter = (a) => window.__actions.push(a);
  }, { once: true });
}

const BASE = {
  soc: [{ ref: 'SOC-1', nom: 'Nova', forme: 'SAS' }],
  cons: [],
  ctr: [
    { ref: 'CTR-0001', titre: '<img src=x onerror="window.__pwn=1">', stat: 'En cours', fin: '2026-01-15', type: 'NDA' },
    { ref: 'CTR-0002', titre: 'Maintenance', stat: 'En cours', fin: '2026-02-09', type: 'Cession' },
    { ref: 'CTR-0003', titre: 'Ancien', stat: 'Résilié', fin: '2026-01-20' },
  ],
  lit: [
    { ref: 'LIT-0001', obj: 'Loyers', adv: 'Zeta', stat: 'Actif', niv: 'Critique', risque: '1000.4', aud: '2026-01-12', events: [] },
    { ref: 'LIT-0002', obj: 'Marque', adv: 'Nova', stat: 'Transactionnel', niv: 'Faible', risque: '0.4', events: [{ date: '2026-01-11', type: 'Conclusions' }] },
  ],
};

async function ouvrir(stockage = {}) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  await page.clock.setFixedTime(MAINTENANT);
  await page.addInitScript(doublures);
  await page.addInitScript((s) => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, stockage);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  await demarrageFini(page);
  return page;
}

async function dessiner(page, base) {
  await page.evaluate((b) => { window.DB = b; window.renderDash(); }, base);
  await page.waitForFunction(() => document.querySelector('#dash-alerts').dataset.tbCable === '1');
}

test('base vide : guide de départ, blocs de suivi cachés, salutation', async () => {
  const page = await ouvrir();
  await dessiner(page, { soc: [], ctr: [], lit: [], cons: [] });
  const r = await page.evaluate(() => ({
    guide: !document.getElementById('acc-demarrage').hidden,
    titre: document.querySelector('#acc-demarrage h3').textContent,
    suivi: document.getElementById('acc-surveiller').hidden,
    stats: document.getElementById('acc-stats').hidden,
    salut: document.getElementById('acc-salut').textContent,
    active: document.querySelector('.page.active').id,
  }));
  assert.deepEqual(r, { guide: true, titre: 'Bienvenue dans Zezevovovo', suivi: true, stats: true,
    salut: 'Bonjour. Commençons par ajouter vos premiers éléments.', active: 'page-dashboard' });
  await page.context().close();
});

test('tuiles, synthèse, tableaux, alertes : valeurs et textes échappés', async () => {
  const page = await ouvrir();
  await dessiner(page, BASE);
  const r = await page.evaluate(() => ({
    tuiles: [...document.querySelectorAll('#dash-kpis .kpi')].map((t) => [t.dataset.kpi, t.querySelector('.kpi-val').textContent]),
    synthese: document.getElementById('acc-synthese').textContent,
    ech: document.querySelectorAll('#dash-ech tr').length,
    alertes: [...document.querySelectorAll('#dash-alerts .al')].map((a) => [a.className, a.textContent.trim()]),
    boite: [...document.querySelectorAll('#smart-banner-items li')].map((l) => l.textContent),
    compteur: document.getElementById('alerts-count').textContent,
    cartes: [...document.querySelectorAll('#dash-urgences .urg-card')].map((c) => c.textContent),
    images: document.querySelectorAll('img[src="x"]').length,
    pwn: window.__pwn,
  }));
  assert.deepEqual(r.tuiles, [['ca', '2'], ['la', '2'], ['e30', '3'], ['rt', `1${NB}001 €`]]);
  assert.equal(r.synthese, 'Dans les 30 prochains jours : 2 contrats arrivent à échéance, 1 audience est prévue. 1 litige est classé « critique ».');
  assert.equal(r.ech, 3);
  assert.deepEqual(r.alertes, [
    ['al al-r', 'Litige critique : Loyers — Zeta'],
    ['al al-r', 'Expire dans 7 jours : <img src=x onerror="window.__pwn=1"> — 15/01/2026'],
    ['al al-y', 'A renouveler : Maintenance — 09/02/2026'],
  ]);
  assert.equal(r.boite.length, 3);
  assert.equal(r.compteur, '6');
  assert.match(r.cartes[0], /LIT-0001 — Loyers.*Zeta · 12\/01\/2026.*J-2/);
  assert.equal(r.images, 0, 'un titre importé reste du texte');
  assert.equal(r.pwn, undefined);
  await page.context().close();
});

test('fenêtre de détail d’une tuile : lignes en texte, action par l’interpréteur, fermeture', async () => {
  const page = await ouvrir();
  await dessiner(page, BASE);
  await page.evaluate(() => document.querySelector('#dash-kpis .kpi[data-kpi="e30"] .kpi-lbl').click());
  const pop = await page.evaluate(() => {
    const p = document.querySelector('.fm-pop');
    return { titre: p.querySelector('.fm-pop-title').textContent.trim(), n: document.querySelectorAll('.fm-pop').length,
      lignes: [...p.querySelectorAll('.fm-pop-row')].map((l) => [l.children[0].textContent, l.children[1].textContent]),
      z: getComputedStyle(p).zIndex, position: getComputedStyle(p).position };
  });
  assert.equal(pop.titre, 'Échéances à venir');
  assert.deepEqual(pop.lignes.slice(4), [['Prochain contrat', '<img src=x onerror="window…'], ['Date échéance', '15/01/2026']]);
  assert.deepEqual([pop.z, pop.position], ['9500', 'fixed']);
  await page.evaluate(() => document.querySelectorAll('.fm-pop-foot button')[0].click());
  assert.deepEqual(await page.evaluate(() => [window.__actions, document.querySelectorAll('.fm-pop').length]), [["goPage('calendrier')"], 0]);
  // Un clic ailleurs, après 50 ms, ferme ; Échap aussi.
  await page.evaluate(() => document.querySelector('#dash-kpis .kpi[data-kpi="ca"]').click());
  await page.clock.runFor(50);  // l'horloge de l'essai (setFixedTime) passe les 50 ms
  await page.evaluate(() => document.getElementById('acc-salut').click());
  assert.equal(await page.evaluate(() => document.querySelectorAll('.fm-pop').length), 0);
  await page.evaluate(() => document.querySelector('#dash-kpis .kpi[data-kpi="la"]').click());
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.querySelectorAll('.fm-pop').length), 0);
  assert.equal(await page.evaluate(() => window.__pwn), undefined);
  await page.context().close();
});

test('ordre et masquage des tuiles, mémorisés pour la page', async () => {
  const page = await ouvrir({ 'sj-kpi-vis': '["ca","la","e30","rt"]' });
  await dessiner(page, BASE);
  await page.evaluate(() => {
    const t = (id) => document.querySelector(`#dash-kpis .kpi[data-kpi="${id}"]`);
    const dt = new DataTransfer();
    const source = t('e30'), cible = t('ca');
    source.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: dt }));
    cible.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
    cible.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
  });
  const ordre = await page.evaluate(() => [JSON.parse(localStorage.getItem('sj-kpi-ord')),
    [...document.querySelectorAll('#dash-kpis .kpi')].map((t) => t.dataset.kpi)]);
  assert.deepEqual(ordre[0].slice(0, 4), ['e30', 'ca', 'la', 'rt']);
  assert.deepEqual(ordre[1], ['e30', 'ca', 'la', 'rt']);
  await page.evaluate(() => document.querySelector('#dash-kpis .kpi[data-kpi="la"] .kpi-hide').click());
  const apres = await page.evaluate(() => [JSON.parse(localStorage.getItem('sj-kpi-vis')),
    [...document.querySelectorAll('#dash-kpis .kpi')].map((t) => t.dataset.kpi), document.querySelectorAll('.fm-pop').length]);
  assert.deepEqual(apres, [['ca', 'e30', 'rt'], ['e30', 'ca', 'rt'], 0]);
  await page.context().close();
});

test('ligne d’alerte : la fiche de la ligne, même si deux titres se ressemblent', async () => {
  const page = await ouvrir();
  const base = JSON.parse(JSON.stringify(BASE));
  base.ctr.push({ ref: 'CTR-0009', titre: 'Maintenance', stat: 'Expiré', fin: '2026-02-09', type: 'Cession' });
  base.ctr.unshift({ ref: 'CTR-0000', titre: 'Maintenance', stat: 'Brouillon' });
  await dessiner(page, base);
  await page.evaluate(() => [...document.querySelectorAll('#dash-alerts .al')].find((a) => a.textContent.includes('A renouveler')).click());
  const lignes = await page.evaluate(() => [...document.querySelectorAll('.fm-pop .fm-pop-row')].map((l) => l.textContent));
  assert.equal(lignes[0], 'RéférenceCTR-0002');
  assert.equal(lignes[5], 'Jours restants30 j');
  await page.context().close();
});

test('bandeau du jour : lignes du profil ouvert, fermeture par ×', async () => {
  const page = await ouvrir();
  await page.evaluate((b) => { window.DB = b; window.checkNotifs(); }, BASE);
  const r = await page.evaluate(() => ({
    montre: document.getElementById('notif-banner').classList.contains('show'),
    lignes: [...document.querySelectorAll('#notif-list li')].map((l) => l.textContent.trim()),
  }));
  assert.equal(r.montre, true);
  assert.deepEqual(r.lignes, ['Contrat <img src=x onerror="window.__pwn=1"> expire dans 5 jours', 'Litige critique : Loyers — Zeta', 'Conclusions LIT-0002 dans 1j']);
  await page.evaluate(() => document.getElementById('notif-close-btn').click());
  assert.equal(await page.evaluate(() => document.getElementById('notif-banner').classList.contains('show')), false);
  await page.evaluate(() => { window.DB = { ctr: [], lit: [] }; window.checkNotifs(); });
  assert.equal(await page.evaluate(() => document.getElementById('notif-banner').classList.contains('show')), false, 'sans ligne, rien');
  await page.context().close();
});
