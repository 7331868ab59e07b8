// Indicateurs de l'accueil : la table KPI_DEFS, les tuiles visibles et leur ordre (préférences de la
// page, communes à tous les profils), et le contenu des fenêtres de détail de chaque indicateur.
// Publie : KPI_DEFS, kpiVis, kpiOrd, saveKpi, tbPopIndicateur, attachKpiListeners, kpiPopContrats,
// kpiPopLitiges, kpiPopEcheances, kpiPopRisque, kpiPopSocietes, kpiPopCritiques, kpiPopConsultations,
// kpiPopHonoraires.
// Attend : DB, fmPopShow, sjMontantLu, sjMontantTexte, sjSuivi, tbCompter, tbCouper, tbCourant,
// tbDansFenetre, tbEurosArrondis, tbOuvertL, tbPlusFrequent, tbProchaines.
'use strict';
const { _tbJJMMAAAA, _tbListes } = sjSuivi;

function _tbPluriel(n, un, plusieurs) { return n > 1 ? plusieurs : un; }

// Chaque `fn` lit une base (DB par défaut) à une date (maintenant par défaut).
const KPI_DEFS = [
  { id: 'ca', lbl: 'Contrats en cours', cls: 'b',
    fn: (db = window.DB, t = new Date()) => tbCompter(_tbListes(db).ctr, tbCourant),
    sub: (db = window.DB) => { const n = _tbListes(db).ctr.length; return n + _tbPluriel(n, ' contrat au total', ' contrats au total'); } },
  { id: 'la', lbl: 'Litiges en cours', cls: 'r',
    fn: (db = window.DB) => tbCompter(_tbListes(db).lit, tbOuvertL),
    sub: (db = window.DB) => { const n = _tbListes(db).lit.length; return n + _tbPluriel(n, ' litige au total', ' litiges au total'); } },
  { id: 'e30', lbl: 'Contrats qui finissent sous 30 jours', cls: 'o',
    fn: (db = window.DB, t = new Date()) => tbCompter(_tbListes(db).ctr, c => tbDansFenetre(c.fin, t, 0, 30)),
    sub: () => 'À renouveler ou à laisser finir' },
  { id: 'rt', lbl: 'Montant en jeu (€)', cls: 'g', small: true, fmt: sjMontantTexte,
    fn: (db = window.DB) =>
      Math.round(_tbListes(db).lit.filter(tbOuvertL).reduce((s, l) => s + sjMontantLu(l.risque), 0)),
    sub: () => 'Total des litiges en cours' },
  { id: 'soc', lbl: 'Sociétés', cls: 'b', fn: (db = window.DB) => _tbListes(db).soc.length, sub: () => 'Suivies' },
  { id: 'crit', lbl: 'Litiges critiques', cls: 'r',
    fn: (db = window.DB) => tbCompter(_tbListes(db).lit, l => tbOuvertL(l) && l.niv === 'Critique'),
    sub: () => 'À traiter en priorité' },
  { id: 'cons', lbl: 'Consultations', cls: 'o', fn: (db = window.DB) => _tbListes(db).cons.length, sub: () => 'Au total' },
  { id: 'hon', lbl: 'Honoraires (€)', cls: 'g', small: true, fmt: sjMontantTexte,
    fn: (db = window.DB) => Math.round(_tbListes(db).lit.reduce((s, l) => s + sjMontantLu(l.honoraires), 0)),
    sub: () => 'Engagés' },
];

function _tbLireListe(cle, defaut) {
  try {
    const brut = localStorage.getItem(cle);
    if (brut == null) return defaut.slice();
    const v = JSON.parse(brut);
    return Array.isArray(v) ? v.map(String) : defaut.slice();
  } catch (e) { return defaut.slice(); }
}

let kpiVis = _tbLireListe('sj-kpi-vis', ['ca', 'la', 'e30', 'rt']);
let kpiOrd = _tbLireListe('sj-kpi-ord', KPI_DEFS.map(k => k.id));

// Une préférence refusée par le stockage ne casse rien : les tuiles gardent l'état en mémoire.
function saveKpi() {
  try {
    localStorage.setItem('sj-kpi-vis', JSON.stringify(kpiVis));
    localStorage.setItem('sj-kpi-ord', JSON.stringify(kpiOrd));
  } catch (e) { console.warn('[Ordalis] préférence des indicateurs non enregistrée :', e && e.message); }
}

// Contenu de la fenêtre de détail d'un indicateur : { icone, titre, lignes, actions }.
function tbPopIndicateur(id, db, t) {
  db = db || window.DB; t = t || new Date();
  const b = _tbListes(db);
  const rv = (n, haut, bas) => (n > 0 ? haut : bas);
  const L = (l, v, c) => ({ l, v: String(v), c: c || '' });
  const risque = liste => liste.reduce((s, l) => s + sjMontantLu(l.risque), 0);
  const courants = b.ctr.filter(tbCourant);
  const ouverts = b.lit.filter(tbOuvertL);
  switch (id) {
    case 'ca': {
      const exp = tbCompter(b.ctr, c => c.stat === 'Expiré');
      const bro = tbCompter(b.ctr, c => c.stat === 'Brouillon');
      const e7 = tbCompter(courants, c => tbDansFenetre(c.fin, t, 0, 7));
      const e30 = tbCompter(courants, c => tbDansFenetre(c.fin, t, 0, 30));
      const p = tbPlusFrequent(b.ctr, 'type');
      return { titre: 'Contrats', lignes: [
        L('En cours', courants.length, 'c-blue'), L('Expirés', exp, rv(exp, 'c-red', 'c-green')),
        L('Brouillons', bro, rv(bro, 'c-warn', '')), L('Résiliés', tbCompter(b.ctr, c => c.stat === 'Résilié')),
        L('Éch. dans 7 jours', e7, rv(e7, 'c-red', 'c-green')), L('Éch. dans 30 jours', e30, rv(e30, 'c-warn', 'c-green')),
        L('Total', b.ctr.length, 'c-gold'), L('Type principal', p ? p.valeur + ' (' + p.n + ')' : '—'),
      ], actions: [{ label: 'Tous les contrats', fn: "goPage('contrats')" }] };
    }
    case 'la': {
      const niv = v => tbCompter(b.lit, l => l.niv === v);
      const gagnes = tbCompter(b.lit, l => l.stat === 'Cloture - gagne');
      const r = risque(b.lit);
      const [cr, el] = [niv('Critique'), niv('Eleve')];
      return { titre: 'Litiges', lignes: [
        L('Actifs / En appel', ouverts.length, 'c-red'), L('Niveau critique', cr, rv(cr, 'c-red', 'c-green')),
        L('Niveau élevé', el, rv(el, 'c-warn', 'c-green')), L('Niveau moyen', niv('Modere')),
        L('Niveau faible', niv('Faible'), 'c-green'), L('Gagnés', gagnes, 'c-green'),
        L('Taux de succès', b.lit.length ? Math.round(gagnes / b.lit.length * 100) + '%' : '—', 'c-gold'),
        L('Risque financier', sjMontantTexte(r), rv(r, 'c-red', 'c-green')),
      ], actions: [{ label: 'Tous les litiges', fn: "goPage('litiges')" }] };
    }
    case 'e30': {
      const n = (min, max) => tbCompter(courants, c => tbDansFenetre(c.fin, t, min, max));
      const [a, m, z] = [n(0, 7), n(8, 15), n(16, 30)];
      const p = tbProchaines(db, t).fin;
      const titre = p ? (Array.from(p.c.titre || '').length > 26 ? tbCouper(p.c.titre, 26) + '…' : (p.c.titre || '')) : '— aucun';
      return { icone: 'horloge', titre: 'Échéances à venir', lignes: [
        L('Dans 7 jours', a, rv(a, 'c-red', 'c-green')), L('Dans 15 jours', m, rv(m, 'c-warn', 'c-green')),
        L('Dans 30 jours', z, rv(z, 'c-warn', 'c-green')), L('Total à venir', a + m + z, 'c-gold'),
        L('Prochain contrat', titre), L('Date échéance', p ? _tbJJMMAAAA(p.c.fin) : '—', p ? 'c-red' : ''),
      ], actions: [{ label: 'Calendrier', fn: "goPage('calendrier')" }, { label: 'Contrats', fn: "goPage('contrats')" }] };
    }
    case 'rt': {
      const r = risque(b.lit);
      const par = v => risque(b.lit.filter(l => l.niv === v));
      const [cr, el, mo] = [par('Critique'), par('Eleve'), par('Modere')];
      return { icone: 'euro', titre: 'Risque financier', lignes: [
        L('Risque total', sjMontantTexte(r), 'c-red'), L('dont Critique', sjMontantTexte(cr), rv(cr, 'c-red', 'c-green')),
        L('dont Élevé', sjMontantTexte(el), rv(el, 'c-warn', 'c-green')), L('dont Moyen', sjMontantTexte(mo)),
        L('Litiges actifs', ouverts.length, 'c-blue'),
        L('Risque moyen/litige', ouverts.length ? tbEurosArrondis(r / ouverts.length) : '—', 'c-gold'),
      ], actions: [{ label: 'Litiges', fn: "goPage('litiges')" }, { label: 'Statistiques', icone: 'graphique', fn: "goPage('stats')" }] };
    }
    case 'soc': {
      const p = tbPlusFrequent(b.soc, 'forme');
      return { titre: 'Sociétés', lignes: [L('Total entités', b.soc.length, 'c-blue'), L('Forme principale', p ? p.valeur + ' (' + p.n + ')' : '—')],
        actions: [{ label: 'Voir sociétés', fn: "goPage('societes')" }] };
    }
    case 'crit': {
      const crit = ouverts.filter(l => l.niv === 'Critique');
      const r = risque(crit);
      return { titre: 'Litiges critiques', lignes: [
        L('Litiges critiques actifs', crit.length, rv(crit.length, 'c-red', 'c-green')),
        L('Risque cumulé', sjMontantTexte(r), rv(crit.length, 'c-red', 'c-green')),
      ], actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }] };
    }
    case 'cons': {
      const enCours = tbCompter(b.cons, c => c.stat !== 'Clôturé');
      return { titre: 'Consultations', lignes: [L('Total', b.cons.length, 'c-blue'), L('En cours', enCours, rv(enCours, 'c-warn', 'c-green'))],
        actions: [{ label: 'Voir consultations', fn: "goPage('consultations')" }] };
    }
    case 'hon': {
      const h = b.lit.reduce((s, l) => s + sjMontantLu(l.honoraires), 0);
      return { titre: 'Honoraires engagés', lignes: [
        L('Total honoraires', sjMontantTexte(h), 'c-gold'),
        L('Moyenne/litige', tbEurosArrondis(b.lit.length ? h / b.lit.length : 0)), L('Litiges', b.lit.length),
      ], actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }, { label: 'Voir statistiques', fn: "goPage('stats')" }] };
    }
  }
  return null;
}

// Petites icônes constantes des titres et boutons (jamais de texte extérieur ici).
const _TB_ICONES = {
  horloge: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/></svg>`,
  euro: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M17 6a7 7 0 1 0 0 12M5 10h9M5 14h9"/></svg>`,
  graphique: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M4 20V10M10 20V4M16 20v-7M22 20H2"/></svg>`,
  alerte: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M12 3l10 18H2z"/><path d="M12 10v5M12 18v.5"/></svg>`,
  eclair: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M13 2L4 14h7l-1 8 9-12h-7z"/></svg>`,
  croix: html`<svg width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" aria-hidden="true"><path d="M6 6l12 12M18 6L6 18"/></svg>`,
  trophee: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M8 4h8v5a4 4 0 0 1-8 0zM8 6H4a3 3 0 0 0 4 4M16 6h4a3 3 0 0 1-4 4M12 13v4M8 21h8"/></svg>`,
  flamme: html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="M12 22a7 7 0 0 0 7-7c0-4-3-6-4-10-2 2-3 4-3 6-1-1-2-2-2-4-2 2-5 5-5 8a7 7 0 0 0 7 7z"/></svg>`,
};

function _tbOuvrirPopIndicateur(id, ancre) {
  const p = tbPopIndicateur(id);
  if (!p) return;
  const titre = html`${p.icone ? html`${_TB_ICONES[p.icone]} ` : ''}${p.titre}`;
  fmPopShow(ancre, titre, p.lignes, p.actions);
}
function kpiPopContrats(ancre) { _tbOuvrirPopIndicateur('ca', ancre); }
function kpiPopLitiges(ancre) { _tbOuvrirPopIndicateur('la', ancre); }
function kpiPopEcheances(ancre) { _tbOuvrirPopIndicateur('e30', ancre); }
function kpiPopRisque(ancre) { _tbOuvrirPopIndicateur('rt', ancre); }
function kpiPopSocietes(ancre) { _tbOuvrirPopIndicateur('soc', ancre); }
function kpiPopCritiques(ancre) { _tbOuvrirPopIndicateur('crit', ancre); }
function kpiPopConsultations(ancre) { _tbOuvrirPopIndicateur('cons', ancre); }
function kpiPopHonoraires(ancre) { _tbOuvrirPopIndicateur('hon', ancre); }

const _TB_POPS = { ca: kpiPopContrats, la: kpiPopLitiges, e30: kpiPopEcheances, rt: kpiPopRisque,
  soc: kpiPopSocietes, crit: kpiPopCritiques, cons: kpiPopConsultations, hon: kpiPopHonoraires };

// Chaque tuile reçoit une seule fois son ouverture de fenêtre de détail.
function attachKpiListeners() {
  const grille = document.getElementById('dash-kpis');
  if (!grille) return;
  grille.querySelectorAll('.kpi[data-kpi]').forEach(tuile => {
    if (tuile.dataset.tbPop) return;
    tuile.dataset.tbPop = '1';
    tuile.addEventListener('click', ev => {
      if (ev.target.closest && ev.target.closest('.kpi-hide')) return;
      const f = _TB_POPS[tuile.dataset.kpi];
      if (f) f(tuile);
    });
  });
}

Object.assign(sjSuivi, { _TB_ICONES });
