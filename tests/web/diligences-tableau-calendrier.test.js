// Page « Échéances et audiences » dans Chromium, à date fixe : grille, puces, vue choisie, fenêtre
// d'un jour, exports CSV et iCalendar.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Mardi 10 mars 2026, 9 h à Paris.
const MAINTENANT = new Date('2026-03-10T09:00:00+01:00');

function doublures() {
  const def = (nom, f) => { if (typeof window[nom] !== 'function') window[nom] = f; };
  window.__actions = []; window.__csv = []; window.__fichiers = []; window.__toasts = [];
  addEventListener('DOMContentLoaded', () => {
    def('sjKey', (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[-\u2010-\u2015]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase());
    def('esc', (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;'));
    def('jxBadge', (d) => (d ? '<span class="jx">' + d + '</span>' : ''));
    window.sjExecuter = (a) => window.__actions.push(a);
    window.toCSV = (lignes, titres) => JSON.stringify([titres].concat(lignes));
    window.downloadCSV = (texte, nom) => window.__csv.push([nom, texte]);
    window.sjTelecharger = (nom, contenu, type) => window.__fichiers.push([nom, type, contenu]);
    window.toast = (m, t) => window.__toasts.push([m, t || 'ok']);
  }, { once: true });
}

const BASE = {
  soc: [], cons: [],
  ctr: [{ ref: 'CTR-0001', titre: 'Bail <b>gras</b>', stat: 'En cours', fin: '2026-03-10', partie: 'SCI' }],
  lit: [{ ref: 'LIT-0001', obj: 'Loyers', adv: 'Nova', stat: 'Actif', aud: '2026-03-10', events: [
    { date: '2026-03-10', type: 'Audience' }, { date: '2026-03-10', type: 'Conclusions' }, { date: '2026-03-10', type: 'Expertise' },
    { date: '2026-05-04', type: 'Plaidoirie' }] }],
};

async function ouvrir(stockage = {}) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 900 } });
  await page.clock.setFixedTime(MAINTENANT);
  await page.addInitScript(doublures);
  await page.addInitScript((s) => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, stockage);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  await demarrageFini(page);
  return page;
}

async function afficher(page, base) {
  await page.evaluate((b) => {
    window.DB = b;
    document.querySelectorAll('.page').forEach((p) => p.classList.toggle('active', p.id === 'page-calendrier'));
    window.calYear = 2026; window.calMonth = 2;
    window.renderCal();
  }, base);
}

test('grille de mars 2026 : cases, puces, « +n autres », aujourd’hui, liste latérale', async () => {
  const page = await ouvrir();
  await afficher(page, BASE);
  const r = await page.evaluate(() => {
    const cases = [...document.querySelectorAll('#cal-grid .cal-cell')];
    const dix = document.querySelector('#cal-grid .cal-cell[data-date="2026-03-10"]');
    return {
      titre: document.getElementById('cal-title').textContent,
      n: cases.length, vides: cases.filter((c) => c.classList.contains('blank')).length,
      puces: [...dix.querySelectorAll('.cal-chip')].map((p) => p.textContent),
      plus: dix.querySelector('.cal-more').textContent, aujourdhui: dix.classList.contains('today'),
      bord: dix.style.borderLeft.includes('3px'),
      cote: [...document.querySelectorAll('#cal-upcoming .cal-up-item .cal-up-lbl')].map((x) => x.textContent),
      mois: [...document.querySelectorAll('#cal-upcoming .cal-up-mois')].map((x) => x.textContent),
      gras: document.querySelectorAll('#page-calendrier b').length,
      vue: [document.querySelector('.cal-wrap').hidden, document.getElementById('cal-liste-zone').hidden],
    };
  });
  assert.equal(r.titre, 'Mars 2026');
  assert.deepEqual([r.n, r.vides], [42, 11]);
  assert.deepEqual(r.puces, ['Bail <b>gras</b>', 'Audience LIT-0001', 'Audience LIT-0001']);
  assert.equal(r.plus, '+2 autres');
  assert.ok(r.aujourdhui && r.bord);
  assert.deepEqual(r.cote, ['Bail <b>gras</b>', 'Audience LIT-0001', 'Conclusions LIT-0001', 'Expertise LIT-0001', 'Plaidoirie LIT-0001']);
  assert.deepEqual(r.mois, ['Mars 2026', 'Mai 2026']);
  assert.equal(r.gras, 0);
  assert.deepEqual(r.vue, [false, true]);
  await page.context().close();
});

test('vue : liste d’office pour un mois vide, puis le choix de l’utilisateur est gardé', async () => {
  const page = await ouvrir();
  await afficher(page, BASE);
  await page.evaluate(() => { window.calMonth = 3; window.renderCal(); });
  assert.deepEqual(await page.evaluate(() => [document.querySelector('.cal-wrap').hidden, document.getElementById('cal-liste-zone').hidden,
    document.querySelectorAll('#cal-liste tr').length, localStorage.getItem('sj_cal_vue')]), [true, false, 5, null]);
  await page.evaluate(() => document.querySelector('[data-vue-cal="cal"]').click());
  await page.evaluate(() => window.renderCal());
  assert.deepEqual(await page.evaluate(() => [document.querySelector('.cal-wrap').hidden, localStorage.getItem('sj_cal_vue'),
    document.querySelector('[data-vue-cal="cal"]').getAttribute('aria-pressed')]), [false, 'cal', 'true']);
  await page.evaluate(() => document.getElementById('btn-cal-next').click());
  assert.equal(await page.evaluate(() => document.getElementById('cal-title').textContent), 'Mai 2026');
  await page.evaluate(() => document.getElementById('btn-cal-today').click());
  assert.equal(await page.evaluate(() => document.getElementById('cal-title').textContent), 'Mars 2026');
  await page.context().close();
});

test('fenêtre d’un jour et exports', async () => {
  const page = await ouvrir();
  await afficher(page, BASE);
  await page.evaluate(() => document.querySelector('#cal-grid .cal-cell[data-date="2026-03-10"] .cal-num').click());
  const pop = await page.evaluate(() => [document.querySelector('.fm-pop-title').textContent,
    [...document.querySelectorAll('.fm-pop-row')].map((l) => l.textContent), [...document.querySelectorAll('.fm-pop-foot button')].map((b) => b.textContent)]);
  assert.deepEqual(pop, ['mardi 10 mars 2026',
    ['Datemardi 10 mars 2026', 'ContratBail <b>gras</b>', 'AudienceLIT-0001 — Loyers', 'ConclusionsLIT-0001 — Loyers', 'ExpertiseLIT-0001 — Loyers'],
    ['Ouvrir dossier LIT-0001', 'Voir contrats']]);
  await page.evaluate(() => document.querySelector('.fm-pop-foot button').click());
  assert.deepEqual(await page.evaluate(() => window.__actions), ["goPage('litiges');openTimeline(0)"]);
  await page.evaluate(() => document.getElementById('cal-liste-csv').click());
  const csv = await page.evaluate(() => window.__csv);
  assert.equal(csv[0][0], 'echeances-2026-03-10.csv');
  assert.deepEqual(JSON.parse(csv[0][1])[0], ['Date', 'Type', 'Échéance', 'Partie']);
  await page.evaluate(() => document.getElementById('btn-cal-ics').click());
  const ics = await page.evaluate(() => [window.__fichiers.map((f) => f.slice(0, 2)), window.__toasts]);
  assert.deepEqual(ics, [[['diligences-agenda.ics', 'text/calendar;charset=utf-8']],
    [['5 date(s) exportée(s) — ouvrez le fichier .ics avec votre agenda', 'ok']]]);
  await page.context().close();
});
