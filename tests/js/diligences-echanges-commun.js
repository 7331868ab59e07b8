// Loads Zezevovovo for the data-exchange tests, with stand-ins for the services other areas own
// (used only when the page does not define them yet), a profile's base and counters, and a record
// of the messages shown.
'use strict';
const { chargerDiligences, chargerFragments } = require('./diligences-charger');

const cleComparaison = (v) => String(v === null || v === undefined ? '' : v).normalize('NFD')
  .replace(/[\u0300-\u036f]/g, '').replace(/[-\u2013\u2014]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();

// The two repair passes of the registers, as the records' owner describes them.
function reparations(ctx) {
  const REG = [['soc', 's', 'SOC-', 0], ['ctr', 'c', 'CTR-', 4], ['lit', 'l', 'LIT-', 4], ['cons', 'k', 'CONS-', 4]];
  const NORM = {
    lit: { stat: { 'cloture gagne': 'Cloture - gagne', 'cloture perdu': 'Cloture - perdu', gagne: 'Cloture - gagne', perdu: 'Cloture - perdu' },
      niv: { eleve: 'Eleve', modere: 'Modere', moyen: 'Modere' } },
    ctr: { stat: { expire: 'Expiré', resilie: 'Résilié', 'en negociation': 'En négociation' } },
    cons: { stat: { repondu: 'Répondu', cloture: 'Clôturé', cloturee: 'Clôturé' } },
  };
  return {
    sjSyncCounters() {
      let n = 0;
      for (const [r, k, p, w] of REG) {
        const liste = ctx.DB[r] || [];
        let max = 0;
        for (const x of liste) { const m = /(\d+)\D*$/.exec(String(x.ref || '')); if (m) max = Math.max(max, Number(m[1])); }
        if (!(typeof ctx.CNT[k] === 'number' && ctx.CNT[k] > max)) ctx.CNT[k] = max + 1;
        const vus = new Set();
        for (const x of liste) {
          if (!x.ref || vus.has(x.ref)) { const v = ctx.CNT[k]++; x.ref = p + String(v).padStart(w, '0'); n++; }
          vus.add(x.ref);
        }
      }
      return n;
    },
    sjNormalize() {
      let n = 0;
      for (const [r, champs] of Object.entries(NORM)) {
        for (const x of ctx.DB[r] || []) {
          for (const [f, table] of Object.entries(champs)) {
            const c = table[cleComparaison(x[f])];
            if (c && c !== x[f]) { x[f] = c; n++; }
          }
        }
      }
      return n;
    },
  };
}

// Returns { ctx, messages }. `etat`: { db, cnt, pins }; the open profile is "p1".
function chargerEchanges(etat = {}, options = {}) {
  const messages = [];
  const ctx = chargerDiligences({ stockage: options.stockage, elements: options.elements, globals: options.globals });
  // A stand-in given by the test wins over the page's own function of that name.
  if (options.globals) Object.assign(ctx, options.globals);
  ctx.DB = JSON.parse(JSON.stringify(etat.db || { soc: [], ctr: [], lit: [], cons: [] }));
  ctx.CNT = JSON.parse(JSON.stringify(etat.cnt || { s: 1, c: 1, l: 1, k: 1 }));
  ctx.sjProfils._pfActive = 'p1';
  if (etat.pins) ctx.localStorage.setItem('sjp-p1-pins', JSON.stringify(etat.pins));
  const manque = (nom) => typeof ctx[nom] !== 'function';
  if (manque('sjKey')) ctx.sjKey = cleComparaison;
  if (manque('pfDataKey')) ctx.pfDataKey = (n) => ({ sj1: 'sjp-p1-data', 'sj1-cnt': 'sjp-p1-cnt', 'sj1-pins': 'sjp-p1-pins' }[n] || 'sjp-p1-' + n);
  if (manque('sjRead')) ctx.sjRead = (k, d) => { try { const v = ctx.localStorage.getItem(k); return v === null ? d : JSON.parse(v); } catch (e) { return d; } };
  if (manque('sjIso')) ctx.sjIso = (d) => [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
  if (manque('fmtDate')) ctx.fmtDate = (v) => { const t = String(v || ''); const p = t.split('-'); return !t ? '–' : (p.length === 3 ? p[2] + '/' + p[1] + '/' + p[0] : t); };
  if (manque('sjJours')) {
    ctx.sjJours = (iso) => {
      const p = String(iso || '').slice(0, 10).split('-').map(Number);
      if (p.length !== 3) return NaN;
      const a = new Date(); a.setHours(0, 0, 0, 0);
      return Math.round((new Date(p[0], p[1] - 1, p[2]) - a) / 86400000);
    };
  }
  if (manque('esc')) ctx.esc = (v) => String(v === null || v === undefined ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  const rep = reparations(ctx);
  if (manque('sjSyncCounters')) ctx.sjSyncCounters = rep.sjSyncCounters;
  if (manque('sjNormalize')) ctx.sjNormalize = rep.sjNormalize;
  // The messages and the save are always observed here, whoever owns them.
  ctx.toast = (m, t) => messages.push([m, t || 'ok']);
  ctx.persist = options.persist || (() => {
    ctx.localStorage.setItem('sjp-p1-cnt', JSON.stringify(ctx.CNT));
    ctx.localStorage.setItem('sjp-p1-data', JSON.stringify(ctx.DB));
    return true;
  });
  ctx.goPage = () => {};
  // Services of other areas replaced for one test, whatever the page defines.
  Object.assign(ctx, options.remplacer || {});
  return { ctx, messages };
}

// The import doors alone (formats, state, references, prescription rules, import types, JSON and CSV
// imports), for tests that load them for many files: what they wait for from other areas is a
// stand-in, and one that the doors should not reach fails loudly. Same return as chargerEchanges.
const PORTES = ['formats/formats.js', 'cadre/etat.js', 'registres/references.js', 'litige/prescription.js',
  'echanges/types.js', 'echanges/json.js', 'echanges/import-csv.js'];
function chargerPortes(etat = {}, options = {}) {
  const messages = [];
  const absent = (nom) => () => { throw new Error(nom + ' : hors des portes chargées ici'); };
  let ctx = null;
  ctx = chargerFragments(PORTES, {
    toast: (m, t) => messages.push([m, t || 'ok']),
    persist: options.persist || (() => {
      ctx.localStorage.setItem('sjp-p1-cnt', JSON.stringify(ctx.CNT));
      ctx.localStorage.setItem('sjp-p1-data', JSON.stringify(ctx.DB));
      return true;
    }),
    goPage: () => {},
    pfDataKey: (n) => ({ sj1: 'sjp-p1-data', 'sj1-cnt': 'sjp-p1-cnt', 'sj1-pins': 'sjp-p1-pins' }[n] || 'sjp-p1-' + n),
    sjCadre: { _sjRedessinerRegistres() {} },
    SJ_PROMPTS: {},
    pjStash: absent('pjStash'), PJStore: new Proxy({}, { get: (o, k) => absent('PJStore.' + String(k)) }), sjChiffrerAvec: absent('sjChiffrerAvec'),
    sjDbWithPj: absent('sjDbWithPj'), sjTelecharger: absent('sjTelecharger'),
  }, { stockage: options.stockage, elements: options.elements });
  ctx.DB = JSON.parse(JSON.stringify(etat.db || { soc: [], ctr: [], lit: [], cons: [] }));
  ctx.CNT = JSON.parse(JSON.stringify(etat.cnt || { s: 1, c: 1, l: 1, k: 1 }));
  ctx.sjProfils._pfActive = 'p1';
  return { ctx, messages };
}

// Local date "AAAA-MM-JJ" of today + n days.
function dansJours(n) {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((x) => String(x).padStart(2, '0')).join('-');
}

module.exports = { chargerEchanges, chargerPortes, cleComparaison, dansJours };
