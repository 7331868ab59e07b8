// La fiche d'un litige (page « timeline ») : en-tête, onglets, résumé, cartes, formulaire d'événement.
// Publie : openTimeline, sjApresOuvertureFiche, sjFicheOnglet, sjFicheResume, clearEvForm,
// editEvHandler, delEvHandler, teDocsTemp, tePjTemp, _litRetour,
// _litModifier, _litAjouterDoc, _litEnregistrerEvenement (les quatre derniers : boutons de la page).
// Interne : _litResume, _litLienSur, _litEvenementDuFormulaire.
// Attend : addHist, crOuvrir, currentLitIdx, DB, detectType, editEvIdx, editLit, fmtDate, goPage, jxBadge,
// openEvModal, persist, pjStash, prescNom, printFiche, renderPjList, renderTePjList, renderTL, sb,
// sjActions, sjLitige, sjMontantLu, sjMontantTexte, sjOuvert, sjVersQuantieme, toast.
'use strict';
const { _litDate, _litEcart } = sjLitige;

let teDocsTemp = [];   // documents nommés dans le formulaire en ligne, en attente
let tePjTemp = [];     // PDF en attente dans le formulaire en ligne

const _LIT_NIVEAUX = { Faible: 'faible', Modere: 'modéré', Eleve: 'élevé', Critique: 'critique' };

function _litEl(id) { return document.getElementById(id); }

// Montant lu au début du texte (0 sans nombre), au format français, puis « € ».
function _litMontant(v) { return sjMontantTexte(sjMontantLu(v)); }

function _litAUnMontant(v) { return sjMontantLu(v) !== 0; }

// « 05/03/2026 à 14 h 30 » : la date de l'audience avec son heure quand elle est connue.
function _litAudienceTexte(l) {
  const h = String(l.aud_heure || '').trim();
  return fmtDate(String(l.aud).slice(0, 10)) + (h ? ' à ' + h.replace(':', ' h ') : '');
}

// Le dernier événement : la date la plus grande ; sans date, le plus ancien ; à égalité, le dernier saisi.
function _litDernierEvenement(events) {
  let dernier = null;
  for (const e of events || []) {
    if (!e) continue;
    if (!dernier || String(e.date || '') >= String(dernier.date || '')) dernier = e;
  }
  return dernier;
}

// Le résumé « Où en est ce litige ? » : des lignes (fragments html`…`) et au plus un conseil.
function _litResume(l, auj) {
  auj = auj || new Date();
  const ouvert = sjOuvert(l);
  const lignes = [];
  let conseil = '';
  lignes.push(html`Statut : <b>${l.stat || '—'}</b>${l.niv ? html` · niveau de risque <b>${_LIT_NIVEAUX[l.niv] || l.niv}</b>` : ''}`);
  const audDate = _litDate(l.aud);
  if (audDate) {
    const n = _litEcart(auj, audDate);
    let quand;
    if (n === 0) quand = ' — c\'est aujourd\'hui';
    else if (n > 0) quand = ' — dans ' + n + ' jour' + (n > 1 ? 's' : '');
    else {
      quand = html` — <b>date passée</b>`;
      if (ouvert) conseil = 'La date d\'audience est passée : mettez-la à jour dans « Modifier ce litige ».';
    }
    lignes.push(html`Prochaine audience : <b>${_litAudienceTexte(l)}</b>${String(l.chambre || '').trim() ? ' (' + l.chambre + ')' : ''}${quand}`);
  } else if (ouvert) {
    lignes.push(html`Aucune audience renseignée`);
    conseil = 'Renseignez la prochaine audience (« Modifier ce litige ») pour être prévenu avant la date.';
  }
  if (_litAUnMontant(l.risque)) lignes.push(html`Montant en jeu : <b>${_litMontant(l.risque)}</b>`);
  const events = Array.isArray(l.events) ? l.events.filter(Boolean) : [];
  if (events.length) {
    const s = events.length > 1 ? 's' : '';
    const d = _litDernierEvenement(events);
    lignes.push(html`${events.length} événement${s} enregistré${s} · le dernier : <b>${d.type || 'Événement'}</b>${
      _litDate(d.date) ? ' le ' + fmtDate(String(d.date).slice(0, 10)) : ''}`);
  } else if (!conseil) {
    conseil = 'Ajoutez les événements du dossier (assignation, audience…) dans l\'onglet « Chronologie et tâches ».';
  }
  return { lignes, conseil };
}

function sjFicheResume(l) {
  const el = _litEl('fiche-resume');
  if (!el || !l) return;
  const r = _litResume(l);
  el.innerHTML = html`<h4>Où en est ce litige ?</h4><ul>${r.lignes.map((x) => html`<li>${x}</li>`)}</ul>${
    r.conseil ? html`<p class="fiche-conseil"><b>À faire :</b> ${r.conseil}</p>` : ''}`;
}

function sjFicheOnglet(nom) {
  const page = _litEl('page-timeline');
  if (!page) return;
  page.querySelectorAll('[data-onglet]').forEach((s) => s.classList.toggle('actif', s.getAttribute('data-onglet') === nom));
  page.querySelectorAll('[data-fonglet]').forEach((b) => b.setAttribute('aria-selected', b.getAttribute('data-fonglet') === nom ? 'true' : 'false'));
  if (nom === 'resume' && DB.lit[currentLitIdx]) sjFicheResume(DB.lit[currentLitIdx]);
  if (nom === 'chrono') {
    const bande = _litEl('tl-bande');
    if (bande && typeof bande._ajuster === 'function') bande._ajuster();
  }
}

// valeur : un texte, ou un fragment html`…`.
function _litCarte(titre, valeur) {
  return html`<div class="tl-carte"><div class="tl-carte-titre">${titre}</div><div class="tl-carte-val">${valeur}</div></div>`;
}

function _litOuTiret(v) { return String(v == null ? '' : v).trim() ? v : '–'; }

// Étapes 1 à 7 de l'ouverture, puis celles inscrites par sjApresOuvertureFiche.
function openTimeline(i) {
  const l = DB.lit[i];
  if (!l) return;
  currentLitIdx = i;
  sjLitige._tlZoom = 0;
  document.querySelectorAll('#page-timeline [data-zoom]').forEach((b) => b.classList.toggle('active', b.getAttribute('data-zoom') === '0'));
  editEvIdx = -1;
  if (!Array.isArray(l.events)) l.events = [];
  sjFicheOnglet('resume');
  const titre = _litEl('tl-titre');
  if (titre) titre.textContent = 'Dossier ' + (l.ref || '');
  const sous = _litEl('tl-sous-titre');
  if (sous) sous.textContent = (l.obj || '') + (l.adv ? ' · contre ' + l.adv : '');
  clearEvForm();
  const cartes = _litEl('tl-cartes');
  if (cartes) {
    cartes.innerHTML = html`${[_litCarte('Référence', l.ref || ''), _litCarte('Adversaire', l.adv || ''),
      _litCarte('Juridiction', _litOuTiret(l.jur)), _litCarte('Statut', sb(l.stat)),
      _litCarte('Avocat / Conseil', _litOuTiret(l.avocat)), _litCarte('Contact', _litOuTiret(l.avocat_contact))]}`;
  }
  const proc = _litEl('tl-procedure');
  if (proc) {
    let aud = '–';
    if (_litDate(l.aud)) {
      aud = html`<span class="tl-audience">${_litAudienceTexte(l)}${
        String(l.chambre || '').trim() ? ' · ' + l.chambre : ''} ${jxBadge(String(l.aud).slice(0, 10))}</span>`;
    }
    proc.innerHTML = html`${[_litCarte('Type', prescNom(detectType(l))), _litCarte('Juridiction', _litOuTiret(l.jur)),
      _litCarte('N° RG', _litOuTiret(l.rg)), _litCarte('Date ouverture', l.date ? fmtDate(l.date) : '–'),
      _litCarte('Audience prévue', aud), _litCarte('Avocat', _litOuTiret(l.avocat)), _litCarte('Expert', _litOuTiret(l.expert)),
      _litCarte('Risque estimé', _litAUnMontant(l.risque) ? _litMontant(l.risque) : '–'),
      _litCarte('Honoraires', _litAUnMontant(l.honoraires) ? _litMontant(l.honoraires) : '–')]}`;
  }
  renderTL();
  document.querySelectorAll('.page').forEach((p) => p.classList.remove('active'));
  const page = _litEl('page-timeline');
  if (page) page.classList.add('active');
  _ficheApresOuverture.forEach((etape) => etape(i));
}

// Les étapes suivantes de l'ouverture, inscrites par les parties chargées ensuite, dans l'ordre de
// chargement : notes et historique, checklist, pièces jointes, temps passé.
const _ficheApresOuverture = [];
function sjApresOuvertureFiche(etape) { _ficheApresOuverture.push(etape); }

function _litRetour() {
  goPage('litiges');
}

function _litModifier() {
  if (currentLitIdx >= 0 && DB.lit[currentLitIdx]) editLit(currentLitIdx);
}

// Formulaire en ligne « Nouvel événement »
function clearEvForm() {
  for (const id of ['ev-date', 'ev-desc', 'ev-doc-nom', 'ev-doc-url']) { const el = _litEl(id); if (el) el.value = ''; }
  const type = _litEl('ev-type');
  if (type) type.value = 'Assignation';
  const titre = _litEl('ev-form-titre');
  if (titre) titre.textContent = 'Nouvel événement';
  teDocsTemp = [];
  tePjTemp = [];
  _litDocsRendre();
  renderTePjList();
}

// Seules les adresses web deviennent des liens : une adresse « javascript: » reste du texte.
function _litLienSur(url) {
  return /^https?:\/\//i.test(String(url || '').trim());
}

function _litDocsRendre() {
  const liste = _litEl('ev-docs-liste');
  if (!liste) return;
  liste.innerHTML = html`${teDocsTemp.map((d, k) => html`<div class="docs-list-item">${
    _litLienSur(d.url) ? html`<a href="${d.url.trim()}" target="_blank" rel="noopener">${d.nom}</a>` : html`<span>${d.nom}</span>`} <button type="button" class="btn btn-sm btn-ghost" title="Retirer" data-retirer="${k}">×</button></div>`)}`;
  liste.querySelectorAll('[data-retirer]').forEach((b) => b.addEventListener('click', () => {
    teDocsTemp.splice(+b.getAttribute('data-retirer'), 1);
    _litDocsRendre();
  }));
}

function _litAjouterDoc() {
  const nom = _litEl('ev-doc-nom'), url = _litEl('ev-doc-url');
  const texte = nom ? nom.value.trim() : '';
  if (!texte) { toast('Saisissez un nom de document', 'err'); return; }
  teDocsTemp.push({ nom: texte, url: url ? url.value.trim() : '' });
  nom.value = '';
  if (url) url.value = '';
  _litDocsRendre();
}

// Range les PDF en attente dans la base des pièces avant que l'événement ne les référence.
function _litRanger(liste) {
  return pjStash(liste);
}

// L'événement que le formulaire en ligne décrit, ou le message qui le refuse.
function _litEvenementDuFormulaire(champs) {
  const date = String(champs.date || '').trim();
  const desc = String(champs.desc || '').trim();
  if (!date && !desc) return { erreur: 'Date ou description requise' };
  return {
    ev: {
      date, type: champs.type || 'Assignation', desc,
      docs: (champs.docs || []).map((d) => ({ nom: d.nom, url: d.url })),
      attachments: (champs.attachments || []).slice(),
    },
  };
}

async function _litEnregistrerEvenement() {
  const l = DB.lit[currentLitIdx];
  if (currentLitIdx < 0 || !l) return;
  const val = (id) => { const el = _litEl(id); return el ? el.value : ''; };
  await _litRanger(tePjTemp);
  const r = _litEvenementDuFormulaire({ date: val('ev-date'), type: val('ev-type'), desc: val('ev-desc'), docs: teDocsTemp, attachments: tePjTemp });
  if (r.erreur) { toast(r.erreur, 'err'); return; }
  if (!Array.isArray(l.events)) l.events = [];
  l.events.push(r.ev);
  // addHist enregistre la base.
  addHist('Événement ajouté : ' + r.ev.type + (r.ev.date ? ' (' + r.ev.date + ')' : ''), 'add');
  clearEvForm();
  renderTL();
  renderPjList(currentLitIdx);
  toast('Événement ajouté');
}

function editEvHandler(litIdx, evIdx) {
  currentLitIdx = litIdx;
  openEvModal(litIdx, evIdx);
}

function delEvHandler(litIdx, evIdx) {
  const l = DB.lit[litIdx];
  if (!l || !Array.isArray(l.events) || !l.events[evIdx]) return;
  if (!confirm('Supprimer cet événement ?')) return;
  l.events.splice(evIdx, 1);
  persist();
  renderTL();
  toast('Événement supprimé');
}

// Boutons de la fiche ; ceux qui mènent aux outils du dossier (délais, courrier, impression) appellent
// des fragments chargés plus loin.
sjActions({
  litRetour: () => _litRetour(),
  litModifier: () => _litModifier(),
  litDelais: () => sjVersQuantieme(),
  litCourrier: () => crOuvrir(),
  litImprimer: () => printFiche(),
  ficheOnglet: (nom) => sjFicheOnglet(nom),
  litAjouterDoc: () => _litAjouterDoc(),
  evEffacer: () => clearEvForm(),
  evEnregistrer: () => _litEnregistrerEvenement(),
});

Object.assign(sjLitige, { _litAUnMontant, _litMontant });
