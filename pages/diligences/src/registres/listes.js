// Ce que partagent les listes des registres : actions des lignes (modifier, supprimer, épingler),
// fenêtre de détail d'une ligne de contrat ou de société, vue en cartes, barre avancée des litiges,
// tri et largeur des colonnes.
// Publie : attachTableActions, togglePin, attachTableStep3, renderCtrCards, renderLitCards,
//   initColResize, sjPopoverContrat, sjPopoverSociete, sjLitigePasseAvance, _echVue360.
// Interne : sjLargeursGlissees.
// Range dans sjRegistres _popJur et _litAdvFilter (barre avancée des litiges).
// Inscrit après le dessin des listes des sociétés, des
//   contrats et des litiges (sjApresRenduSoc, sjApresRenduCtr, sjApresRenduLit) les cartes et les « ▸ ».
// Attend : DB, editCons, editCtr, editLit, editSoc, fmPopShow, fmtDate, jxBadge, loadVue360, openTimeline,
// persist, pfDataKey, rb, renderCons, renderCtr, renderLit, renderSoc, renderTagBadges, sb,
// showDetailModal, sjApresRenduCtr, sjApresRenduLit, sjApresRenduSoc, sjAuDemarrage, sjDenonciation,
// sjEchanges, sjJours, sjListeCtr, sjListeLit, sjMontantLu, sjMontantTexte, sjNombreTexte, sjRead,
// sjRegistres, sortState.
'use strict';
const { _echSur } = sjEchanges;
const { _regPoserSuite } = sjRegistres;

const _ECH_ICONE_SOCIETE = html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" aria-hidden="true"><path d="M4 21V5l8-3v19M12 8h8v13M8 9h.01M8 13h.01M8 17h.01M16 12h.01M16 16h.01M2 21h20"/></svg>`;

// Montant saisi → « 12 000 € » (groupes séparés par des espaces insécables), ou null sans nombre.
function _echEuros(v) { const n = sjMontantLu(v); return n ? sjMontantTexte(n) : null; }

const _ECH_REG_DE_CORPS = { 'list-soc': 'soc', 'list-ctr': 'ctr', 'list-lit': 'lit', 'list-cons': 'cons' };
const _ECH_EDITION = {
  soc: (i) => editSoc(i), ctr: (i) => editCtr(i), lit: (i) => editLit(i), cons: (i) => editCons(i),
};
const _ECH_RENDU = { soc: () => renderSoc(), ctr: () => renderCtr(), lit: () => renderLit(), cons: () => renderCons() };

function _echLirePinsListe() {
  const p = sjRead(pfDataKey('sj1-pins'), []);
  return Array.isArray(p) ? p : [];
}

// Épingle ou désépingle une référence de litige ; rend vrai quand elle est épinglée ensuite.
function togglePin(ref, button) {
  const pins = _echLirePinsListe().slice();
  const k = pins.indexOf(ref);
  if (k >= 0) pins.splice(k, 1); else pins.push(ref);
  try { localStorage.setItem(pfDataKey('sj1-pins'), JSON.stringify(pins)); } catch (e) {
    console.warn('[Ordalis] épingles non écrites :', e && e.message);
  }
  const epingle = k < 0;
  if (button) {
    button.classList.toggle('pinned', epingle);
    button.title = epingle ? 'Désépingler' : 'Épingler';
    button.setAttribute('aria-label', button.title);
  }
  return epingle;
}

// Actions d'une ligne par délégation, posées une seule fois par corps de liste, quel que soit le
// nombre de fois où la liste est redessinée.
function attachTableActions(bodyId) {
  const corps = document.getElementById(bodyId);
  if (!corps || corps._echActions) return;
  corps._echActions = true;
  corps.addEventListener('click', (e) => {
    const bouton = e.target && e.target.closest ? e.target.closest('[data-act]') : null;
    if (!bouton || !corps.contains(bouton)) return;
    const ligne = bouton.closest('[data-reg]');
    const reg = (ligne && ligne.getAttribute('data-reg')) || _ECH_REG_DE_CORPS[bodyId];
    const i = parseInt(bouton.getAttribute('data-idx') || (ligne && ligne.getAttribute('data-idx')), 10);
    const liste = DB[reg];
    if (!Array.isArray(liste) || !(i >= 0 && i < liste.length)) return;
    e.preventDefault();
    e.stopPropagation();
    const act = bouton.getAttribute('data-act');
    if (act === 'edit') {
      _ECH_EDITION[reg](i);
    } else if (act === 'del') {
      if (!confirm('Supprimer ?')) return;
      liste.splice(i, 1);
      persist();
      _ECH_RENDU[reg]();
    } else if (act === 'pin' && reg === 'lit') {
      togglePin(liste[i].ref, bouton);
      renderLit();
    }
  });
}

function _echNotes(t) {
  const s = t === null || t === undefined ? '' : String(t);
  if (!s) return '—';
  return s.length > 40 ? s.slice(0, 40) + '…' : s;
}

// Lignes et actions de la fenêtre d'une ligne de contrat (valeurs posées comme texte par le moteur).
function sjPopoverContrat(db, i) {
  const c = db.ctr[i];
  const rows = [];
  rows.push({ l: 'Titre', v: c.titre || '' });
  rows.push({ l: 'Type', v: c.type || '—' });
  rows.push({ l: 'Partenaire', v: c.partie || '—' });
  const val = _echEuros(c.val);
  rows.push({ l: 'Valeur', v: val || '—', c: val ? 'c-gold' : '' });
  if (c.fin) {
    const d = sjJours(c.fin);
    rows.push({ l: 'Échéance', v: fmtDate(c.fin), c: d <= 30 ? 'c-warn' : '' });
    rows.push({ l: 'Jours restants', v: d + ' j', c: d <= 7 ? 'c-red' : (d <= 30 ? 'c-warn' : '') });
  } else {
    rows.push({ l: 'Échéance', v: 'Sans fin' });
    rows.push({ l: 'Jours restants', v: '—' });
  }
  const den = sjDenonciation(c);
  rows.push({ l: 'Dernier jour pour dénoncer',
    v: den ? fmtDate(den) + (c.tacite ? ' (sinon renouvelé)' : '') : (c.tacite ? 'Renouvellement tacite' : '—') });
  rows.push({ l: 'Statut', v: c.stat || '', c: c.stat === 'En cours' ? 'c-blue' : 'c-green' });
  rows.push({ l: 'Tags', v: String(Array.isArray(c.tags) ? c.tags.length : 0) });
  const lies = (db.lit || []).filter((l) => l && c.ref && l.ctr === c.ref).length;
  rows.push({ l: 'Litiges liés', v: String(lies), c: lies > 0 ? 'c-red' : 'c-green' });
  rows.push({ l: 'Notes', v: _echNotes(c.notes) });
  return {
    titre: 'Contrat ' + c.ref,
    rows,
    actions: [
      { label: 'Modifier', fn: 'editCtr(' + i + ')' },
      { label: 'Voir litiges', fn: "goPage('litiges')" },
      { label: 'Tous contrats', fn: "goPage('contrats')" },
    ],
  };
}

// Les contrats d'une société : ceux dont « soc » porte sa référence ou son nom (le formulaire garde
// un nom, l'import une référence).
function _echContratsDe(db, s) {
  return (db.ctr || []).filter((c) => c && c.soc && (c.soc === s.ref || c.soc === s.nom)).length;
}

function _echLitigesDe(db, s) {
  return (db.lit || []).filter((l) => l && s.nom && l.adv === s.nom).length;
}

function sjPopoverSociete(db, i) {
  const s = db.soc[i];
  const nom = String(s.nom || '').toLowerCase();
  const cons = nom ? (db.cons || []).filter((k) => k && String(k.dem || '').toLowerCase().includes(nom)).length : 0;
  return {
    titre: html`${_ECH_ICONE_SOCIETE} Société ${s.ref}`,
    rows: [
      { l: 'Nom complet', v: s.nom || '' },
      { l: 'Forme juridique', v: s.forme || '' },
      { l: 'SIREN', v: s.siren || '—' },
      { l: 'Pays', v: s.pays || '' },
      { l: 'Statut', v: s.stat || '' },
      { l: 'Tags', v: String(Array.isArray(s.tags) ? s.tags.length : 0) },
      { l: 'Contrats', v: String(_echContratsDe(db, s)) },
      { l: 'Litiges', v: String(_echLitigesDe(db, s)) },
      { l: 'Consultations', v: String(cons) },
    ],
    actions: [
      { label: 'Modifier', fn: 'editSoc(' + i + ')' },
      { label: 'Vue 360°', fn: "goPage('vue360');_echVue360(" + i + ')' },
      { label: 'Toutes sociétés', fn: "goPage('societes')" },
    ],
  };
}

// La vue 360° d'une société désignée par sa position : aucune référence importée n'entre dans un
// texte d'action.
function _echVue360(i) {
  const s = DB.soc[i];
  if (s) loadVue360(s.ref || s.nom);
}

// Clic sur une ligne (hors boutons, liens et champs) : dossier d'un litige, fenêtre d'un contrat
// ou d'une société. Un seul écouteur pour toute la page.
let _echLignesCablees = false;
function attachTableStep3() {
  if (_echLignesCablees) return;
  _echLignesCablees = true;
  document.addEventListener('click', (e) => {
    const t = e.target;
    if (!t || !t.closest) return;
    const ligne = t.closest('tr[data-reg][data-idx]');
    if (!ligne || !ligne.closest('tbody')) return;
    const tenu = t.closest('button, a, input, select, textarea');
    if (tenu && ligne.contains(tenu)) return;
    const reg = ligne.getAttribute('data-reg');
    const i = parseInt(ligne.getAttribute('data-idx'), 10);
    if (!Array.isArray(DB[reg]) || !(i >= 0 && i < DB[reg].length)) return;
    if (reg !== 'lit' && reg !== 'ctr' && reg !== 'soc') return;
    e.preventDefault();
    e.stopPropagation();
    if (reg === 'lit') {
      openTimeline(i);
      return;
    }
    const p = reg === 'ctr' ? sjPopoverContrat(DB, i) : sjPopoverSociete(DB, i);
    fmPopShow(ligne, p.titre, p.rows, p.actions);
  });
}

// --- Vue en cartes -------------------------------------------------------------------------------

const _echVues = { soc: 'tbl', ctr: 'tbl', lit: 'tbl' };

// Les cartes se dessinent par tranches de ECH_CARTES_PAS, la suite à la demande, comme les lignes du
// registre : deux mille cartes dessinées d'un coup gelaient la page. Le nombre montré tient tant que
// la liste reste la même (une fiche modifiée) ou qu'elle s'allonge au bout ; un autre filtre, tri ou
// recherche repart des premières cartes.
const ECH_CARTES_PAS = 100;
const _echCartes = { ctr: { max: ECH_CARTES_PAS, cle: '', n: 0, dessinees: null, ajout: false }, lit: { max: ECH_CARTES_PAS, cle: '', n: 0, dessinees: null, ajout: false } };
const _ECH_CARTES_NOMS = { ctr: 'contrats', lit: 'litiges' };

function _echDessinerCartes(reg, zone, liste, carte) {
  const etat = _echCartes[reg];
  const cle = liste.map((x) => x.i).join(',');
  if (cle !== etat.cle) {
    const allongee = etat.cle !== '' && cle.startsWith(etat.cle + ',');
    if (!allongee) etat.max = ECH_CARTES_PAS;
    else if (etat.max >= etat.n) etat.max = liste.length;  // tout était montré : les nouvelles aussi
    etat.cle = cle;
    etat.n = liste.length;
  }
  const montres = liste.slice(0, etat.max);
  const reste = liste.length - montres.length;
  const plus = reste > 0 ? html`<div class="ech-cartes-plus"><button type="button" class="btn btn-sm btn-o" data-plus-cartes="${
    reg}">Afficher ${sjNombreTexte(Math.min(ECH_CARTES_PAS, reste), 0)} ${_ECH_CARTES_NOMS[reg]} de plus</button> <span class="aide-champ">${
    sjNombreTexte(montres.length, 0)} sur ${sjNombreTexte(liste.length, 0)} affichés</span></div>` : '';
  _regPoserSuite(zone, etat, montres, carte, plus, '.ech-cartes-plus');
}

function _echCartesSuite(reg, zone) {
  zone.addEventListener('click', (e) => {
    const b = e.target && e.target.closest ? e.target.closest('[data-plus-cartes]') : null;
    if (!b) return;
    const avant = _echCartes[reg].max;
    _echCartes[reg].max += ECH_CARTES_PAS;
    _echCartes[reg].ajout = true;
    if (reg === 'ctr') renderCtrCards(); else renderLitCards();
    // La suite commence sous la dernière carte déjà vue : le focus va à la première nouvelle.
    const premiere = zone.querySelectorAll('[data-card-reg]')[avant];
    if (premiere) premiere.focus({ preventScroll: true });
  });
}

function renderCtrCards() {
  const zone = document.getElementById('ctr-crd-wrap');
  if (!zone) return;
  const liste = sjListeCtr();
  if (!liste.length) { zone.innerHTML = '<p class="empty-state">Aucun contrat.</p>'; return; }
  _echDessinerCartes('ctr', zone, liste, (x) => {
    const c = x.r;
    const val = _echEuros(c.val);
    return html`<div class="data-card" data-card-reg="ctr" data-idx="${x.i}" tabindex="0"><div><code class="reg-code">${
      c.ref}</code> <strong>${c.titre}</strong></div><div class="aide-champ">${c.type}</div><div>${c.partie || '–'}</div><div>${
      c.debut ? fmtDate(c.debut) : '–'} → ${c.fin ? fmtDate(c.fin) : '–'} ${c.fin ? jxBadge(c.fin) : ''}</div>${
      val ? html`<div>💶 ${val}</div>` : ''}<div class="reg-carte-bas"><span>${
      renderTagBadges(c.tags)}</span>${sb(c.stat)}</div></div>`;
  });
}

function renderLitCards() {
  const zone = document.getElementById('lit-crd-wrap');
  if (!zone) return;
  const liste = sjListeLit(false);
  if (!liste.length) { zone.innerHTML = '<p class="empty-state">Aucun litige.</p>'; return; }
  _echDessinerCartes('lit', zone, liste, (x) => {
    const l = x.r;
    const risque = _echEuros(l.risque);
    return html`<div class="data-card" data-card-reg="lit" data-idx="${x.i}" tabindex="0"><div class="reg-carte-tete"><strong>${
      l.obj}</strong>${rb(l.niv)}</div><div>${l.adv || '–'}</div><div class="aide-champ">${l.jur || '–'}</div><div class="aide-champ">${
      l.date ? fmtDate(l.date) : '–'}</div>${risque ? html`<div class="reg-risque">${risque}</div>` : ''}<div class="reg-carte-bas"><span>${
      renderTagBadges(l.tags)}</span><code>${l.ref}</code></div></div>`;
  });
}

function _echMontrerVue(reg, vue) {
  _echVues[reg] = vue;
  const tbl = document.getElementById(reg + '-tbl-wrap');
  const crd = document.getElementById(reg + '-crd-wrap');
  if (tbl) tbl.style.display = vue === 'tbl' ? '' : 'none';
  if (crd) crd.style.display = vue === 'crd' ? '' : 'none';
  ['tbl', 'crd'].forEach((v) => {
    const b = document.getElementById(reg + '-v-' + v);
    if (b) { b.classList.toggle('active', v === vue); b.setAttribute('aria-pressed', v === vue ? 'true' : 'false'); }
  });
  _ECH_RENDU[reg]();
}

// Une liste redessinée redessine ses cartes quand elles sont montrées, et marque de « ▸ » les
// lignes qui ouvrent une fenêtre.
function _echApresRendu(reg, cartes) {
  if (cartes && _echVues[reg] === 'crd') cartes();
  const corps = document.getElementById('list-' + reg);
  if (corps && reg !== 'lit') {
    corps.querySelectorAll('tr[data-reg] > td:last-child').forEach((td) => {
      if (!td.querySelector('.ech-fleche')) {
        const f = document.createElement('span');
        f.className = 'ech-fleche';
        f.setAttribute('aria-hidden', 'true');
        f.textContent = '▸';
        td.appendChild(f);
      }
    });
  }
}

function _echClicCartes(reg) {
  const zone = document.getElementById(reg + '-crd-wrap');
  if (!zone || reg === 'soc') return;
  _echCartesSuite(reg, zone);
  const ouvrir = (e) => {
    const c = e.target && e.target.closest ? e.target.closest('[data-card-reg="' + reg + '"]') : null;
    if (!c) return;
    if (e.type === 'keydown' && e.key !== 'Enter') return;
    showDetailModal(reg, parseInt(c.getAttribute('data-idx'), 10));
  };
  zone.addEventListener('click', ouvrir);
  zone.addEventListener('keydown', ouvrir);
}

// --- Barre avancée des litiges -----------------------------------------------------------------

const _echAvance = { tous: true };

function _echValeur(id) {
  const el = document.getElementById(id);
  return el && el.value ? String(el.value) : '';
}

// Critères : juridiction égale, date d'ouverture ≥ Du, ≤ Au. Un litige sans date d'ouverture n'est
// pas soumis aux dates ; sans critère applicable, il passe.
function sjLitigePasseAvance(l, criteres) {
  const tests = [];
  if (criteres.jur) tests.push(l.jur === criteres.jur);
  const date = /^\d{4}-\d{2}-\d{2}/.test(String(l.date || '')) ? String(l.date).slice(0, 10) : '';
  if (date && criteres.du) tests.push(date >= criteres.du);
  if (date && criteres.au) tests.push(date <= criteres.au);
  if (!tests.length) return true;
  return criteres.tous ? tests.every(Boolean) : tests.some(Boolean);
}

function _litAdvFilter(l) {
  return sjLitigePasseAvance(l || {}, {
    jur: _echValeur('fadv-lit-jur'), du: _echValeur('fadv-lit-from'), au: _echValeur('fadv-lit-to'), tous: _echAvance.tous,
  });
}

function _popJur() {
  const sel = document.getElementById('fadv-lit-jur');
  if (!sel) return;
  const choix = sel.value;
  const jurs = [...new Set((DB.lit || []).map((l) => (l && typeof l.jur === 'string' ? l.jur : '')).filter(Boolean))]
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  sel.innerHTML = '';
  const toutes = document.createElement('option');
  toutes.value = '';
  toutes.textContent = 'Toutes';
  sel.appendChild(toutes);
  jurs.forEach((j) => {
    const o = document.createElement('option');
    o.value = j;
    o.textContent = j;
    sel.appendChild(o);
  });
  sel.value = jurs.includes(choix) ? choix : '';
}

function _echBrancherAvance() {
  ['fadv-lit-jur', 'fadv-lit-from', 'fadv-lit-to'].forEach((id) => _echSur(id, 'change', () => renderLit()));
  _echSur('fadv-lit-logic', 'click', (e) => {
    _echAvance.tous = !_echAvance.tous;
    e.currentTarget.textContent = _echAvance.tous ? 'Tous les critères' : 'Un des critères';
    renderLit();
  });
  _echSur('fadv-lit-reset', 'click', () => {
    ['fadv-lit-jur', 'fadv-lit-from', 'fadv-lit-to'].forEach((id) => { const el = document.getElementById(id); if (el) el.value = ''; });
    _echAvance.tous = true;
    const b = document.getElementById('fadv-lit-logic');
    if (b) b.textContent = 'Tous les critères';
    renderLit();
  });
}

// --- Tri et largeur des colonnes ---------------------------------------------------------------

function _echMarquerTri(table, reg) {
  const etat = sortState[reg];
  table.querySelectorAll('th[data-sort]').forEach((th) => {
    let m = th.querySelector('.ech-tri');
    if (!m) {
      m = document.createElement('span');
      m.className = 'ech-tri';
      m.setAttribute('aria-hidden', 'true');
      m.style.marginLeft = '4px';
      th.appendChild(m);
    }
    const actif = etat && etat.col === th.getAttribute('data-sort');
    m.textContent = actif ? (etat.dir === -1 ? '▼' : '▲') : '⇅';
    m.style.opacity = actif ? '1' : '.5';
    th.style.cursor = 'pointer';
  });
}

function _echBrancherTri(tableId, reg) {
  const table = document.getElementById(tableId);
  if (!table) return;
  _echMarquerTri(table, reg);
  table.addEventListener('click', (e) => {
    const th = e.target && e.target.closest ? e.target.closest('th[data-sort]') : null;
    if (!th || e.target.closest('.col-resize-h')) return;
    const col = th.getAttribute('data-sort');
    const etat = sortState[reg] || (sortState[reg] = { col: null, dir: 1 });
    if (etat.col === col) etat.dir = etat.dir === -1 ? 1 : -1;
    else { etat.col = col; etat.dir = 1; }
    _echMarquerTri(table, reg);
    _ECH_RENDU[reg]();
  });
}

const _ECH_TABLES = ['tbl-soc', 'tbl-ctr', 'tbl-lit', 'tbl-cons'];

// Nouvelles largeurs de deux colonnes voisines après un déplacement d, aucune sous 40 px.
function sjLargeursGlissees(l1, l2, d) {
  const dd = Math.max(40 - l1, Math.min(l2 - 40, d));
  return [l1 + dd, l2 - dd];
}

function _echPoignee(table, ths, k) {
  const th = ths[k];
  const p = document.createElement('span');
  p.className = 'col-resize-h';
  p.setAttribute('aria-hidden', 'true');
  const trait = document.createElement('span');
  trait.className = 'col-resize-trait';
  p.appendChild(trait);
  p.addEventListener('mouseenter', () => { trait.style.background = 'var(--gold)'; });
  p.addEventListener('mouseleave', () => { if (!p._echGlisse) trait.style.background = 'var(--border)'; });
  const debut = (x) => {
    const l1 = th.getBoundingClientRect().width, l2 = ths[k + 1].getBoundingClientRect().width;
    p._echGlisse = true;
    trait.style.background = 'var(--gold)';
    document.body.style.cursor = 'col-resize';
    document.body.style.userSelect = 'none';
    const bouger = (x2) => {
      const [a, b] = sjLargeursGlissees(l1, l2, x2 - x);
      th.style.width = a + 'px';
      ths[k + 1].style.width = b + 'px';
    };
    const souris = (e) => bouger(e.clientX);
    const doigt = (e) => { if (e.touches[0]) bouger(e.touches[0].clientX); };
    const fin = () => {
      p._echGlisse = false;
      trait.style.background = 'var(--border)';
      document.body.style.cursor = '';
      document.body.style.userSelect = '';
      document.removeEventListener('mousemove', souris);
      document.removeEventListener('touchmove', doigt);
      document.removeEventListener('mouseup', fin);
      document.removeEventListener('touchend', fin);
    };
    document.addEventListener('mousemove', souris);
    document.addEventListener('touchmove', doigt, { passive: true });
    document.addEventListener('mouseup', fin);
    document.addEventListener('touchend', fin);
  };
  p.addEventListener('mousedown', (e) => { e.preventDefault(); e.stopPropagation(); debut(e.clientX); });
  p.addEventListener('touchstart', (e) => { if (e.touches[0]) { e.stopPropagation(); debut(e.touches[0].clientX); } }, { passive: true });
  p.addEventListener('click', (e) => e.stopPropagation());
  th.appendChild(p);
}

// Toutes les lectures avant la première écriture : au premier affichage, le tableau est déjà
// disposé en automatique et ses largeurs se lisent sans refaire la mise en page.
function initColResize() {
  const visibles = [], caches = [];
  _ECH_TABLES.forEach((id) => {
    const table = document.getElementById(id);
    if (!table) return;
    // Un tableau caché n'a pas de largeurs à mesurer : il sera repris quand sa page s'affichera.
    if (!table.offsetWidth) caches.push(table);
    // Les lignes d'attente ne disent rien des largeurs : la liste dessinée les remplacera.
    else if (!table.querySelector('tbody .skel')) visibles.push(table);
  });
  caches.forEach((table) => table.querySelectorAll('.col-resize-h').forEach((h) => h.remove()));
  visibles.forEach((table) => {
    const ths = Array.from(table.querySelectorAll('thead th'));
    if (ths.length < 2) return;
    const statiques = ths.map((th) => getComputedStyle(th).position === 'static');
    if (table.style.tableLayout === 'fixed' || ths.some((th) => th.style.width)) {
      table.style.tableLayout = 'auto';
      ths.forEach((th) => { th.style.width = ''; });
    }
    const largeurs = ths.map((th) => th.getBoundingClientRect().width);
    table.querySelectorAll('.col-resize-h').forEach((h) => h.remove());
    table.style.tableLayout = 'fixed';
    ths.forEach((th, k) => {
      th.style.width = largeurs[k] + 'px';
      if (statiques[k]) th.style.position = 'relative';
    });
    for (let k = 0; k < ths.length - 1; k++) _echPoignee(table, ths, k);
  });
}

function _echBrancherColonnes() {
  let minuterie = null;
  const plusTard = (ms) => { clearTimeout(minuterie); minuterie = setTimeout(initColResize, ms); };
  window.addEventListener('load', () => plusTard(400));
  if (typeof MutationObserver === 'function') {
    // Des lignes ajoutées au bout par « Afficher … de plus » gardent les largeurs déjà mesurées :
    // remesurer des centaines de lignes bloquait la page à chaque clic.
    const obs = new MutationObserver((changements) => {
      const suites = changements.filter((m) => m.target.hasAttribute('data-suite'));
      suites.forEach((m) => m.target.removeAttribute('data-suite'));
      if (suites.length < changements.length) plusTard(50);
    });
    Object.keys(_ECH_REG_DE_CORPS).forEach((id) => {
      const corps = document.getElementById(id);
      if (corps) obs.observe(corps, { childList: true });
    });
  }
  document.addEventListener('click', (e) => {
    if (e.target && e.target.closest && e.target.closest('.nav-item')) plusTard(300);
  });
}

// --- Branchements --------------------------------------------------------------------------------

sjApresRenduSoc(() => _echApresRendu('soc', null));
sjApresRenduCtr(() => _echApresRendu('ctr', renderCtrCards));
sjApresRenduLit(() => _echApresRendu('lit', renderLitCards));
sjAuDemarrage(function () {
  Object.keys(_ECH_REG_DE_CORPS).forEach(attachTableActions);
  attachTableStep3();
  ['soc', 'ctr', 'lit'].forEach((reg) => {
    _echSur(reg + '-v-tbl', 'click', () => _echMontrerVue(reg, 'tbl'));
    _echSur(reg + '-v-crd', 'click', () => _echMontrerVue(reg, 'crd'));
    _echClicCartes(reg);
  });
  _echBrancherAvance();
  _echBrancherTri('tbl-ctr', 'ctr');
  _echBrancherTri('tbl-lit', 'lit');
  _echBrancherColonnes();
});

Object.assign(sjRegistres, { _echAvance, _echEuros, _ECH_ICONE_SOCIETE, _litAdvFilter, _popJur });
