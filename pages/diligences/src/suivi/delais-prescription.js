// Page « Délais de prescription » : pour chaque litige non clos, le temps qui reste pour agir (moteur
// de prescription du dossier, appelé au moment du rendu), en cartes ou en liste, et sa fenêtre de détail
// showDetailModal('presc', index). Rien n'est écrit.
// Publie : renderPrescription, tbPrescListe, tbPrescDetail, TB_PRESC_PAS. Inscrit le genre « presc » de
// showDetailModal.
// Attend : calcPresc, closeM, DB, fmtDate, openM, prescNom, showDetailModal, sjAuDemarrage, sjGenreDetail,
// sjIso, sjNivLabel, sjSuivi, tbCouper.
'use strict';
const { _tbJJMMAAAA, _TB_ICONES, _tbListes } = sjSuivi;

let _tbVuePresc = 'cartes';

function _tbDateFr(d) {
  if (!d) return '';
  return fmtDate(typeof d === 'string' ? d : sjIso(d));
}

// Litiges retenus et filtrés, chacun avec son état : { l, i, s }.
function tbPrescListe(db, filtres, t) {
  const f = filtres || {};
  const q = String(f.q || '').toLowerCase();
  const l = [];
  _tbListes(db).lit.forEach((x, i) => {
    if (x.stat === 'Cloture - gagne' || x.stat === 'Cloture - perdu') return;
    if (q && !JSON.stringify(x).toLowerCase().includes(q)) return;
    const s = calcPresc(x, t);
    if (!s) return;
    if (f.type && s.type !== f.type) return;
    if (f.urgence === 'expired' && !s.expired) return;
    if (f.urgence === 'urgent' && !(s.urgent && !s.expired)) return;
    if (f.urgence === 'ok' && (s.expired || s.urgent || s.recalculer)) return;
    l.push({ l: x, i, s });
  });
  return l;
}

function _tbTeintePresc(s) {
  return !s.dateRef ? 'var(--text3,#888)' : s.expired ? 'var(--danger,#fc8181)' : s.recalculer || s.urgent ? 'var(--warning,#f6ad55)' : 'var(--success,#48bb78)';
}

// Ce qui reste du délai, en clair (texte brut) : une assignation l'interrompt, le dernier jour compte.
function _tbResteTexte(s, court) {
  if (s.expired) return 'PRESCRIT';
  if (s.recalculer) return 'Interrompue, à recalculer';
  const reste = s.rem === 0 ? 'dernier jour aujourd’hui' : s.rem + (court ? ' j' : ' jours restants');
  return s.interrompue ? 'Interrompue · ' + reste : reste.charAt(0).toUpperCase() + reste.slice(1);
}

function _tbCartePresc(x) {
  const s = x.s;
  const c = _tbTeintePresc(s);
  const pc = Math.round((s.pct || 0) * 100);
  return html`<div class="presc-card" role="button" tabindex="0" data-i="${x.i}" style="border-left:3px solid ${c}"><div class="presc-titre"><strong>${
    (x.l.ref || '') + ' — ' + tbCouper(x.l.obj, 40)}</strong></div><div>Type : <strong>${prescNom(s.type)}</strong> — ${s.rule ? s.rule.l : ''}</div>${
    s.dateRef
      ? html`<div>${s.interrompue ? 'Assignation' : s.dateRefLabel} : ${_tbDateFr(s.interrompue ? s.acte : s.dateRef)} ${_TB_ICONES.horloge} ${
        _tbDateFr(s.presc)}</div><div class="presc-reste" style="color:${c}">${s.expired ? html`${_TB_ICONES.alerte} ` : ''}${_tbResteTexte(s)} <span>${
        pc}%</span></div><div class="presc-bar"><div class="presc-bar-rempli" style="width:${pc}%;background:${c}"></div></div>`
      : html`<div>${_TB_ICONES.alerte} Date manquante</div>`}</div>`;
}

function _tbLignePresc(x) {
  const s = x.s;
  const c = _tbTeintePresc(s);
  const pc = Math.round((s.pct || 0) * 100);
  return html`<tr data-i="${x.i}"><td><code>${x.l.ref}</code></td><td>${tbCouper(x.l.obj, 35)}</td><td>${s.type}${
    x.l.type_presc ? html` <span title="Type choisi dans la fiche">★</span>` : ''}</td><td>${s.dateRef ? (x.l.date_dec ? 'Déc: ' : '') + _tbDateFr(s.dateRef) : '–'}</td><td>${
    s.dateRef ? _tbDateFr(s.presc) : '–'}</td><td style="color:${c}">${!s.dateRef ? '–' : _tbResteTexte(s, true)}</td><td><div class="presc-bar presc-bar-courte"><div class="presc-bar-rempli" style="width:${
    s.dateRef ? pc : 0}%;background:${c}"></div></div></td></tr>`;
}

// Seule la vue montrée est dessinée, et d'abord ses TB_PRESC_PAS premiers litiges : les cartes et
// la liste de 2 000 litiges, dessinées ensemble, gelaient la page. Filtres et recherche portent sur tous.
const TB_PRESC_PAS = 60;
let _tbPrescMax = TB_PRESC_PAS, _tbPrescCriteres = '';

function renderPrescription() {
  const val = id => { const el = document.getElementById(id); return el ? el.value : ''; };
  const filtres = { q: val('presc-search'), type: val('presc-filter-type'), urgence: val('presc-filter-urgency') };
  const l = tbPrescListe(window.DB, filtres, new Date());
  const criteres = JSON.stringify(filtres);
  if (criteres !== _tbPrescCriteres) { _tbPrescCriteres = criteres; _tbPrescMax = TB_PRESC_PAS; }
  const montres = l.slice(0, _tbPrescMax), reste = l.length - montres.length;
  const liste = _tbVuePresc === 'liste';
  const grille = document.getElementById('presc-grid');
  const corps = document.getElementById('presc-tbody');
  if (grille) grille.innerHTML = liste && l.length ? '' : l.length ? html`${montres.map(_tbCartePresc)}` : '<div class="empty">Aucun litige trouvé.</div>';
  if (corps) corps.innerHTML = liste ? html`${montres.map(_tbLignePresc)}` : '';
  const zoneListe = document.getElementById('presc-liste');
  if (grille) grille.hidden = liste && l.length > 0;
  if (zoneListe) zoneListe.hidden = !liste;
  const plus = document.getElementById('presc-plus');
  if (plus) {
    plus.innerHTML = reste > 0 ? html`<button type="button" class="btn btn-sm btn-o" data-presc-plus>Afficher ${Math.min(reste, TB_PRESC_PAS)} litiges de plus</button>
<span class="aide-champ">${montres.length} sur ${l.length} affichés</span>` : '';
  }
}

// Lignes de la fenêtre de détail d'un litige : [libellé, valeur en fragment html`…`].
function tbPrescDetail(db, i, t) {
  const x = _tbListes(db).lit[i];
  if (!x) return null;
  const s = calcPresc(x, t);
  const v = (a) => html`${a == null || a === '' ? '–' : a}`;
  const titre = '⏱️ ' + (x.ref || '') + ' — Prescription';
  if (s.dateRef) {
    return { titre, lignes: [
      ['Objet', v(x.obj)], ['Type de prescription', v(s.type + (x.type_presc ? ' (manuel)' : ' (auto)'))], ['Règle applicable', v(s.rule && s.rule.l)],
      ['Date de découverte', v(x.date_dec ? _tbJJMMAAAA(x.date_dec) : 'Non renseignée')], ['Date d\'ouverture', v(x.date ? _tbJJMMAAAA(x.date) : '–')],
      ['Date de référence utilisée', v(_tbDateFr(s.dateRef) + (s.dateRefLabel === 'Découverte' ? ' (découverte)' : ' (ouverture)'))],
      ['Date de prescription', v(_tbDateFr(s.presc))], ['Jours restants', html`${s.expired ? html`${_TB_ICONES.alerte} ` : ''}${_tbResteTexte(s)}`],
      ...(s.interrompue ? [['Interruption', v('Assignation du ' + _tbDateFr(s.acte) + ' (art. 2241 C. civ.) : le délai repart en entier de cette date (art. 2231 C. civ.)' +
        (s.recalculer ? ' ; ce nouveau délai est écoulé, vérifiez si l’instance est toujours en cours (art. 2242 C. civ.).' : '.'))]] : []),
      ['Adversaire', v(x.adv)], ['Juridiction', v(x.jur)], ['Niveau de risque', v(x.niv ? sjNivLabel(x.niv) : '')], ['Statut du litige', v(x.stat)],
    ] };
  }
  return { titre, lignes: [['Objet', v(x.obj)], ['Type détecté', v(s.type)], ['Règle', v(s.rule && s.rule.l)],
    ['Date d\'ouverture', html`${_TB_ICONES.alerte} Non renseignée`], ['Adversaire', v(x.adv)], ['Statut', v(x.stat)]] };
}

function _tbOuvrirPresc(i) {
  const d = tbPrescDetail(window.DB, i, new Date());
  const titre = document.getElementById('m-presc-titre');
  const corps = document.getElementById('m-presc-corps');
  if (!d || !titre || !corps) return;
  titre.textContent = d.titre;
  corps.innerHTML = html`<dl class="info-grid">${d.lignes.map(([l, v]) => html`<div class="info-card"><dt>${l}</dt><dd>${v}</dd></div>`)}</dl>`;
  openM('m-presc');
}

// Le genre « presc » s'ajoute à la fenêtre de détail des registres.
sjGenreDetail('presc', _tbOuvrirPresc);

sjAuDemarrage(function () {
  document.addEventListener('click', ev => {
    if (!ev.target.closest) return;
    if (ev.target.closest('#m-presc-fermer')) { closeM('m-presc'); return; }
    const vue = ev.target.closest('#page-prescription [data-presc-vue]');
    if (vue) {
      _tbVuePresc = vue.dataset.prescVue;
      document.querySelectorAll('#page-prescription [data-presc-vue]').forEach(b => b.setAttribute('aria-pressed', String(b === vue)));
      renderPrescription();
      return;
    }
    if (ev.target.closest('#presc-plus [data-presc-plus]')) {
      _tbPrescMax += TB_PRESC_PAS;
      renderPrescription();
      const suite = document.querySelector('#presc-plus [data-presc-plus]');
      if (suite) suite.focus({ preventScroll: true });
      return;
    }
    const el = ev.target.closest('#presc-grid .presc-card[data-i], #presc-tbody tr[data-i]');
    if (el) window.showDetailModal('presc', +el.dataset.i);
  });
  document.addEventListener('input', ev => { if (ev.target && ev.target.id === 'presc-search') renderPrescription(); });
  document.addEventListener('change', ev => {
    if (ev.target && (ev.target.id === 'presc-filter-type' || ev.target.id === 'presc-filter-urgency')) renderPrescription();
  });
});
