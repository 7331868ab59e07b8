// Page « Échéances et audiences » : grille du mois, liste des prochains événements, vue en liste et
// son export CSV. Rien n'est écrit dans la base ; seule la vue choisie est mémorisée (sj_cal_vue).
// Publie : MONTHS, calYear, calMonth, renderCal, calVue, tbCalEntrees, tbCalAVenir, tbCalGrille,
// tbCalJourPop, tbCalVueAuto, tbCalCsv.
// Attend : DB, downloadCSV, fmPopShow, jxBadge, sjAuDemarrage, sjExporterIcs, sjIso, sjSuivi, tbCouper,
// tbDenonce, tbEcart, tbTrierStable, toCSV.
'use strict';
const { _tbJJMMAAAA, _tbListes } = sjSuivi;

const MONTHS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];
let calYear = new Date().getFullYear();
let calMonth = new Date().getMonth();

// Entrées de la grille, dans l'ordre : fins de contrat, jours de dénonciation, puis chaque litige
// (audience, puis ses événements datés), quel que soit le statut. Avec `mois` (« AAAA-MM- »), celles de
// ce mois seulement : la grille n'en montre pas d'autres, et des milliers de libellés coupés pour rien
// pesaient sur chaque dessin.
function tbCalEntrees(db, mois) {
  const b = _tbListes(db);
  const l = [];
  const garder = (d) => !mois || String(d).startsWith(mois);
  for (const c of b.ctr) {
    if (c.fin && garder(c.fin)) l.push({ date: c.fin, label: tbCouper(c.titre, 22), cls: 'ctr', full: (c.titre || '') + ' (' + (c.ref || '') + ')' });
  }
  for (const c of b.ctr) {
    const d = tbDenonce(c);
    if (d && garder(d)) l.push({ date: d, label: 'Dénoncer : ' + tbCouper(c.titre, 14), cls: 'ctr', full: 'Dernier jour pour dénoncer : ' + (c.titre || '') + ' (' + (c.ref || '') + ')' });
  }
  for (const x of b.lit) {
    if (x.aud && garder(x.aud)) l.push({ date: x.aud, label: 'Audience ' + (x.ref || ''), cls: 'lit', full: 'Audience — ' + (x.obj || '') });
    for (const e of Array.isArray(x.events) ? x.events : []) {
      if (!e || !e.date || !garder(e.date)) continue;
      l.push({ date: e.date, label: tbCouper((e.type || '') + ' ' + (x.ref || ''), 22), cls: e.type === 'Audience' ? 'lit' : 'proc',
        full: (e.type || '') + ' — ' + (x.obj || '') + ' (' + (x.ref || '') + ')' });
    }
  }
  return l;
}

// Entrées à venir (date ≥ aujourd'hui), sans doublon (même date, même libellé), triées par date.
function tbCalAVenir(db, aujourdhui) {
  const b = _tbListes(db);
  const l = [];
  // L'écart en jours est lu une fois par date, avant de bâtir l'entrée : la plupart des dates d'un
  // portefeuille sont passées, et le tri le redemandait à chaque comparaison.
  const ajouter = (date, faire) => { const j = tbEcart(date, aujourdhui); if (j >= 0) l.push({ e: faire(), j }); };
  for (const c of b.ctr) {
    if (c.fin) ajouter(c.fin, () => ({ date: c.fin, label: c.titre || '', cls: 'ctr', full: (c.titre || '') + ' (' + (c.ref || '') + ')', type: 'Fin du contrat', partie: c.partie || '' }));
  }
  for (const c of b.ctr) {
    const d = tbDenonce(c);
    if (d) {
      ajouter(d, () => {
        const label = 'Dernier jour pour dénoncer : ' + (c.titre || '');
        return { date: d, label, cls: 'ctr', full: label + ' (' + (c.ref || '') + ')', type: 'Dernier jour pour dénoncer', partie: c.partie || '' };
      });
    }
  }
  for (const x of b.lit) {
    if (x.aud) {
      ajouter(x.aud, () => ({ date: x.aud, label: 'Audience ' + (x.ref || ''), cls: 'lit', type: 'Audience', partie: x.adv || '',
        full: 'Audience — ' + (x.obj || '') + (x.aud_heure ? ' à ' + String(x.aud_heure).replace(':', ' h ') : '') + (x.chambre ? ' (' + x.chambre + ')' : '') }));
    }
    for (const e of Array.isArray(x.events) ? x.events : []) {
      if (!e || !e.date) continue;
      ajouter(e.date, () => ({ date: e.date, label: (e.type || '') + ' ' + (x.ref || ''), cls: e.type === 'Audience' ? 'lit' : 'proc',
        full: (e.type || '') + ' — ' + (x.obj || ''), type: e.type || '', partie: x.adv || '' }));
    }
  }
  const vus = new Set();
  const uniques = l.filter(({ e }) => { const k = e.date.slice(0, 10) + '\u0000' + e.label; if (vus.has(k)) return false; vus.add(k); return true; });
  return tbTrierStable(uniques, (a, c) => a.j - c.j).map(x => x.e);
}

// Cases vides avant le 1er (semaine du lundi) et après le dernier jour, pour finir la semaine.
function tbCalGrille(annee, mois) {
  const avant = (new Date(annee, mois, 1).getDay() + 6) % 7;
  const jours = new Date(annee, mois + 1, 0).getDate();
  return { avant, jours, apres: (7 - (avant + jours) % 7) % 7 };
}

// Vue choisie : celle de l'utilisateur, sinon la liste quand le mois n'a rien et que quelque chose arrive.
function tbCalVueAuto(stockee, entreesDuMois, aVenir) {
  if (stockee === 'cal' || stockee === 'liste') return stockee;
  return !entreesDuMois && aVenir ? 'liste' : 'cal';
}

const _tbJourLong = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });

// Fenêtre d'un jour de la grille.
function tbCalJourPop(db, iso) {
  const b = _tbListes(db);
  const [a, m, j] = iso.split('-').map(Number);
  const titre = _tbJourLong.format(new Date(a, m - 1, j, 12));
  const lignes = [];
  let premier = -1, contrat = false;
  for (const c of b.ctr) {
    if (c.fin && c.fin.slice(0, 10) === iso) { lignes.push({ l: 'Contrat', v: tbCouper(c.titre, 28), c: 'c-blue' }); contrat = true; }
  }
  b.lit.forEach((x, i) => {
    for (const e of Array.isArray(x.events) ? x.events : []) {
      if (!e || !e.date || e.date.slice(0, 10) !== iso) continue;
      lignes.push({ l: e.type || '', v: (x.ref || '') + ' — ' + tbCouper(x.obj, 20), c: e.type === 'Audience' ? 'c-red' : 'c-warn' });
      if (premier < 0) premier = i;
    }
  });
  if (!lignes.length) return { titre, lignes: [{ l: 'Aucun événement', v: '—', c: '' }], actions: [] };
  const actions = [];
  if (premier >= 0) actions.push({ label: 'Ouvrir dossier ' + (b.lit[premier].ref || ''), fn: "goPage('litiges');openTimeline(" + premier + ')' });
  if (contrat) actions.push({ label: 'Voir contrats', fn: "goPage('contrats')" });
  return { titre, lignes: [{ l: 'Date', v: titre, c: 'c-gold' }].concat(lignes), actions };
}

// Lignes et en-têtes du CSV de la liste.
function tbCalCsv(aVenir) {
  return { titres: ['Date', 'Type', 'Échéance', 'Partie'], lignes: aVenir.map(e => [e.date.slice(0, 10), e.type, e.full, e.partie]) };
}

const _TB_GENRES = { ctr: 'Contrat', lit: 'Audience', proc: 'Procédure' };

function calVue(vue, memoriser) {
  const mois = document.querySelector('#page-calendrier .cal-wrap');
  const zone = document.getElementById('cal-liste-zone');
  if (mois) mois.hidden = vue === 'liste';
  if (zone) zone.hidden = vue !== 'liste';
  if (vue === 'liste' && _tbCalListeAttente) { const a = _tbCalListeAttente; _tbCalListeAttente = null; _tbCalListeRemplir(a); }
  document.querySelectorAll('[data-vue-cal]').forEach(b => b.setAttribute('aria-pressed', String(b.dataset.vueCal === vue)));
  if (memoriser) { try { localStorage.setItem('sj_cal_vue', vue); } catch (e) { /* choix automatique */ } }
}

function renderCal() {
  const t = new Date();
  const db = window.DB;
  const titre = document.getElementById('cal-title');
  if (titre) titre.textContent = MONTHS[calMonth] + ' ' + calYear;
  const prefixe = calYear + '-' + String(calMonth + 1).padStart(2, '0') + '-';
  const entrees = tbCalEntrees(db, prefixe);
  const aVenir = tbCalAVenir(db, t);
  const g = tbCalGrille(calYear, calMonth);
  const aujourdhui = sjIso(t);
  let dansLeMois = 0;
  const cellules = [];
  const parJour = new Map();  // les entrées du mois, par jour, dans leur ordre
  for (const e of entrees) {
    const iso = e.date.slice(0, 10);
    if (!iso.startsWith(prefixe)) continue;
    if (!parJour.has(iso)) parJour.set(iso, []);
    parJour.get(iso).push(e);
  }
  for (let k = 0; k < g.avant; k++) cellules.push(html`<div class="cal-cell blank" aria-hidden="true"></div>`);
  for (let d = 1; d <= g.jours; d++) {
    const iso = prefixe + String(d).padStart(2, '0');
    const jour = parJour.get(iso) || [];
    dansLeMois += jour.length;
    const bord = jour.some(e => e.cls === 'lit') ? 'var(--danger,#fc8181)' : jour.some(e => e.cls === 'ctr') ? 'var(--info,#63b3ed)' : jour.length ? 'var(--gold,#5034dc)' : '';
    cellules.push(html`<div class="cal-cell${iso === aujourdhui ? ' today' : ''}" data-date="${iso}" role="button" tabindex="0"${
      bord ? html` style="border-left:3px solid ${bord}"` : ''}><div class="cal-num">${d}</div>${
      jour.slice(0, 3).map(e => html`<div class="cal-chip ${e.cls}" title="${e.full}">${e.label}</div>`)}${
      jour.length > 3 ? html`<div class="cal-more">+${jour.length - 3} autres</div>` : ''}</div>`);
  }
  for (let k = 0; k < g.apres; k++) cellules.push(html`<div class="cal-cell blank" aria-hidden="true"></div>`);
  const grille = document.getElementById('cal-grid');
  if (grille) grille.innerHTML = html`${cellules}`;

  const cote = document.getElementById('cal-upcoming');
  if (cote) {
    let moisPrec = '';
    cote.innerHTML = aVenir.length ? html`${aVenir.slice(0, 15).map(e => {
      const [a, m] = e.date.split('-').map(Number);
      const debut = new Date(a, m - 1, 1);
      const cle = debut.getFullYear() + '-' + debut.getMonth();
      const tete = cle !== moisPrec ? html`<div class="cal-up-mois">${MONTHS[debut.getMonth()]} ${debut.getFullYear()}</div>` : '';
      moisPrec = cle;
      return html`${tete}<div class="cal-up-item ${e.cls}"><div class="cal-up-date">${_tbJJMMAAAA(e.date)} ${jxBadge(e.date)}</div><div class="cal-up-lbl" title="${
        e.full}">${tbCouper(e.label, 35)}</div><span class="cal-up-genre ${e.cls}">${_TB_GENRES[e.cls]}</span></div>`;
    })}` : '<div class="empty">Aucun événement à venir</div>';
  }
  // La liste complète ne se dessine que montrée : des milliers de lignes cachées alourdiraient
  // toute la page.
  _tbCalListeAttente = aVenir;
  ++_tbCalListeTache;
  let stockee = null;
  try { stockee = localStorage.getItem('sj_cal_vue'); } catch (e) { /* choix automatique */ }
  calVue(tbCalVueAuto(stockee, dansLeMois, aVenir.length), false);
}

// La liste complète : les premières lignes tout de suite, les suivantes par tranches, pour qu'un
// portefeuille de milliers d'échéances ne fige pas la page.
let _tbCalListeTache = 0;
let _tbCalListeAttente = null;  // les lignes à dessiner quand la liste sera montrée
function _tbCalListeRemplir(aVenir) {
  const liste = document.getElementById('cal-liste');
  if (!liste) return;
  const tache = ++_tbCalListeTache;
  const ligne = e => html`<tr><td>${_tbJJMMAAAA(e.date)}</td><td>${e.type}</td><td>${e.full}</td><td>${e.partie}</td><td>${jxBadge(e.date)}</td></tr>`;
  if (!aVenir.length) { liste.innerHTML = '<tr><td colspan="5" class="empty">Aucune échéance à venir</td></tr>'; return; }
  liste.innerHTML = html`${aVenir.slice(0, 100).map(ligne)}`;
  let k = 100;
  const suite = () => {
    if (tache !== _tbCalListeTache || k >= aVenir.length) return;
    liste.insertAdjacentHTML('beforeend', html`${aVenir.slice(k, k + 300).map(ligne)}`);
    k += 300;
    setTimeout(suite, 0);
  };
  setTimeout(suite, 0);
}

function _tbCalCsvExporter() {
  const r = tbCalCsv(tbCalAVenir(window.DB, new Date()));
  downloadCSV(toCSV(r.lignes, r.titres), 'echeances-' + sjIso(new Date()) + '.csv');
}

sjAuDemarrage(function () {
  document.addEventListener('click', ev => {
    const cible = ev.target.closest ? ev.target : null;
    if (!cible) return;
    const bouton = cible.closest('#btn-cal-prev, #btn-cal-next, #btn-cal-today, #cal-liste-csv, #btn-cal-ics, [data-vue-cal]');
    if (bouton) {
      if (bouton.dataset.vueCal) { calVue(bouton.dataset.vueCal, true); return; }
      switch (bouton.id) {
        case 'btn-cal-prev': if (--calMonth < 0) { calMonth = 11; calYear--; } renderCal(); return;
        case 'btn-cal-next': if (++calMonth > 11) { calMonth = 0; calYear++; } renderCal(); return;
        case 'btn-cal-today': { const t = new Date(); calYear = t.getFullYear(); calMonth = t.getMonth(); renderCal(); return; }
        case 'cal-liste-csv': _tbCalCsvExporter(); return;
        case 'btn-cal-ics': sjExporterIcs(); return;
      }
    }
    const jour = cible.closest('#cal-grid .cal-cell[data-date]');
    if (jour) {
      const p = tbCalJourPop(window.DB, jour.dataset.date);
      fmPopShow(jour, p.titre, p.lignes, p.actions);
    }
  });
});
