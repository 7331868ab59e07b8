// Pièces jointes PDF des litiges et de leurs événements : la base « ordalis-pj », l'arrivée des
// fichiers, les listes, la visionneuse, le téléchargement, les copies pour les exports, le ménage.
// Publie : PJ_MAX_SIZE, PJStore, allPj, pjStash, pjWithData, sjDbWithPj, sjMigratePj, sjGcPj,
// processPdfFiles, setupDropzone, readFileAsBase64, getLitAttachments, addLitAttachments,
// deleteLitAttachment, renderPjList, renderEvmPjList, renderTePjList, openPdf, downloadPdf,
// fmtFileSize, sjDansApp. Inscrit le compte « n PJ » après la frise (sjApresFrise) et la liste des
// pièces à l'ouverture d'une fiche (sjApresOuvertureFiche).
// Attend : currentLitIdx, DB, evmPjTemp, fmtDate, persist, sjApresFrise, sjApresOuvertureFiche,
// sjAuDemarrage, sjAujourdhui, sjChiffrerAvec, sjCle, sjDechiffrerAvec, sjEstChiffre, sjLitige, sjProfils,
// tePjTemp, toast.
'use strict';
const { _litDate } = sjLitige;

const PJ_MAX_SIZE = 10 * 1024 * 1024;

const _PJ_TROMBONE = html`<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" class="pj-trombone"><path d="m21.44 11.05-9.19 9.19a6 6 0 0 1-8.49-8.49l8.57-8.57A4 4 0 1 1 18 8.84l-8.59 8.57a2 2 0 0 1-2.83-2.83l8.49-8.48"/></svg>`;
const _PJ_ICONE = html`<svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/><path d="M14 2v6h6"/><text x="7" y="18" font-size="6" fill="currentColor" stroke="none">PDF</text></svg>`;

// Une transaction par opération ; la promesse suit la transaction, pas seulement la requête.
function _pjOperation(mode, faire) {
  return window.ordalisOuvrirPJ().then((db) => new Promise((resoudre, rejeter) => {
    const tx = db.transaction('pieces', mode);
    const requete = faire(tx.objectStore('pieces'));
    tx.oncomplete = () => resoudre(requete.result);
    tx.onerror = () => rejeter(tx.error || requete.error);
    tx.onabort = () => rejeter(tx.error || new Error('transaction annulée'));
  }));
}

let PJStore = {
  put: (id, valeur) => _pjOperation('readwrite', (s) => s.put(valeur, id)),
  get: (id) => _pjOperation('readonly', (s) => s.get(id)),
  del: (id) => _pjOperation('readwrite', (s) => s.delete(id)),
  keys: () => _pjOperation('readonly', (s) => s.getAllKeys()),
};

function allPj(l) {
  const liste = [];
  if (!l) return liste;
  for (const p of Array.isArray(l.attachments) ? l.attachments : []) if (p) liste.push(p);
  for (const e of Array.isArray(l.events) ? l.events : []) {
    for (const p of e && Array.isArray(e.attachments) ? e.attachments : []) if (p) liste.push(p);
  }
  return liste;
}

// La clé du profil ouvert, quand elle est en mémoire pour ce profil.
function _pjCle() {
  const c = window.sjCle;
  return c && c.key && c.pid === sjProfils._pfActive ? c.key : null;
}

function pjStash(liste) {
  const aRanger = (liste || []).filter((p) => p && p.data);
  if (!aRanger.length) return Promise.resolve(true);
  const cle = _pjCle();
  return Promise.all(aRanger.map((p) =>
    (cle ? sjChiffrerAvec(cle, p.data) : Promise.resolve(p.data)).then((valeur) => PJStore.put(p.id, valeur))))
    .then(() => { for (const p of aRanger) delete p.data; return true; })
    .catch((e) => { console.warn('[SJ] PDF conservés dans localStorage :', e); return false; });
}

function _pjLire(pj) {
  if (pj.data) return Promise.resolve(pj.data);
  return PJStore.get(pj.id).then((valeur) => {
    if (valeur == null) throw new Error('contenu introuvable');
    if (sjEstChiffre(valeur)) {
      const cle = _pjCle();
      if (!cle) throw new Error('profil verrouillé');
      return sjDechiffrerAvec(cle, valeur);
    }
    return valeur;
  });
}

function pjWithData(pj) {
  return _pjLire(pj).then((data) => Object.assign({}, pj, { data }));
}

function sjDbWithPj(db) {
  const copie = JSON.parse(JSON.stringify(db || {}));
  const lectures = [];
  for (const l of Array.isArray(copie.lit) ? copie.lit : []) {
    for (const p of allPj(l)) {
      if (p.data) continue;
      lectures.push(_pjLire(p).then((data) => { if (data) p.data = data; }, () => {}));
    }
  }
  return Promise.all(lectures).then(() => copie);
}

function sjMigratePj() {
  const depart = DB;
  const avecDonnees = [];
  for (const l of Array.isArray(DB.lit) ? DB.lit : []) for (const p of allPj(l)) if (p.data) avecDonnees.push(p);
  const rangement = avecDonnees.length ? pjStash(avecDonnees) : Promise.resolve(false);
  return rangement.then((ok) => {
    if (ok && DB === depart) {
      persist();
      console.log('[SJ] PDF déplacés vers IndexedDB');
    }
  }).then(() => sjGcPj());
}

// Horodatage (ms) inscrit dans l'identifiant d'une pièce, ou NaN.
function _pjInstant(id) {
  const m = /^pj-(\d+)-/.exec(String(id));
  return m ? +m[1] : NaN;
}

// Identifiants cités par toutes les bases enregistrées et par la base ouverte, ou null quand une base
// est chiffrée ou illisible : on ne sait pas alors ce qu'elle cite, rien ne doit être effacé. Les
// copies mises de côté d'une base abîmée (« -corrompu ») comptent : leurs pièces doivent survivre.
function _pjReferences() {
  const refs = new Set();
  const ajouter = (db) => {
    for (const l of db && Array.isArray(db.lit) ? db.lit : []) for (const p of allPj(l)) refs.add(p.id);
  };
  const cles = [];
  for (let k = 0; k < localStorage.length; k++) {
    const cle = localStorage.key(k);
    if (cle === 'sj1' || /^sjp-.+-data(-corrompu)?$/.test(cle)) cles.push(cle);
  }
  for (const cle of cles) {
    let db;
    try { db = JSON.parse(localStorage.getItem(cle)); } catch (e) { return null; }
    if (!db || typeof db !== 'object' || sjEstChiffre(db)) return null;
    ajouter(db);
  }
  ajouter(DB);
  return refs;
}

function sjGcPj() {
  const debut = Date.now();
  // Les clés d'abord, les références ensuite : une pièce rangée entre les deux lectures n'est pas
  // prise pour orpheline ; celles rangées après le début du ménage sont laissées de toute façon.
  return PJStore.keys().then((cles) => {
    const refs = _pjReferences();
    if (!refs) return;
    const orphelines = cles.filter((id) => !refs.has(id) && !(_pjInstant(id) >= debut));
    return Promise.all(orphelines.map((id) => PJStore.del(id).catch(() => {})));
  }).catch(() => {});
}

function fmtFileSize(octets) {
  const n = +octets || 0;
  if (n < 1024) return n + ' o';
  if (n < 1048576) return (n / 1024).toFixed(1) + ' Ko';
  return (n / 1048576).toFixed(1) + ' Mo';
}

function sjDansApp() {
  return !!window.ordalisNatif;
}

function _pjNouvelId() {
  return 'pj-' + Date.now() + '-' + Math.random().toString(36).slice(2, 8).padEnd(6, '0');
}

function readFileAsBase64(fichier) {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(lecteur.result);
    lecteur.onerror = () => rejeter(lecteur.error || new Error('lecture impossible'));
    lecteur.readAsDataURL(fichier);
  });
}

// Vrai quand le contenu lu (adresse data:) porte l'en-tête « %PDF- » dans son premier kilo-octet,
// là où les lecteurs de PDF le cherchent.
function _pjEstPdf(data) {
  const b64 = String(data || '').split(',')[1] || '';
  try { return atob(b64.slice(0, 1368)).includes('%PDF-'); } catch (e) { return false; }  // 1368 = 4 × 342 : 1 026 octets
}

function _pjPasPdf(nom) {
  return '« ' + nom + ' » n’est pas un PDF : seuls les fichiers PDF sont acceptés';
}

// Les fichiers acceptés deviennent des pièces, rendues dans l'ordre où leur lecture s'est terminée.
// Un fichier vide, ou dont le contenu n'est pas un PDF, est refusé par son nom ; les autres passent.
function processPdfFiles(fichiers, rappel) {
  const acceptes = [];
  for (const f of Array.from(fichiers || [])) {
    if (!(f.type === 'application/pdf' || /\.pdf$/i.test(f.name || ''))) { toast(_pjPasPdf(f.name), 'err'); continue; }
    if (!(f.size > 0)) { toast('« ' + f.name + ' » est vide : aucune pièce ajoutée', 'err'); continue; }
    if (f.size > PJ_MAX_SIZE) { toast(f.name + ' dépasse 10 Mo', 'err'); continue; }
    acceptes.push(f);
  }
  if (!acceptes.length) return Promise.resolve([]);
  const nouvelles = [];
  const jour = sjAujourdhui();
  return Promise.all(acceptes.map((f) => readFileAsBase64(f).then(
    (data) => {
      if (!_pjEstPdf(data)) { toast(_pjPasPdf(f.name), 'err'); return; }
      nouvelles.push({ id: _pjNouvelId(), name: f.name, size: f.size, data, date: jour });
    },
    () => { toast('Erreur lecture ' + f.name, 'err'); }))).then(() => {
    if (nouvelles.length) rappel(nouvelles);
    return nouvelles;
  });
}

function setupDropzone(zone, champ, surFichiers) {
  if (!zone || zone._pjBranche) return;
  zone._pjBranche = true;
  zone.addEventListener('click', (e) => { if (champ && e.target !== champ) champ.click(); });
  zone.addEventListener('keydown', (e) => { if ((e.key === 'Enter' || e.key === ' ') && champ) { e.preventDefault(); champ.click(); } });
  if (champ) champ.addEventListener('change', () => { const f = Array.from(champ.files || []); champ.value = ''; if (f.length) surFichiers(f); });
  zone.addEventListener('dragover', (e) => { e.preventDefault(); zone.classList.add('dragover', 'drag-active'); });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragover', 'drag-active'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    zone.classList.remove('dragover', 'drag-active');
    const f = Array.from((e.dataTransfer && e.dataTransfer.files) || []);
    if (f.length) surFichiers(f);
  });
}

function getLitAttachments(i) {
  const l = DB.lit[i];
  if (!l) return [];
  if (!Array.isArray(l.attachments)) l.attachments = [];
  return l.attachments;
}

// Range les contenus, ajoute les pièces au litige et enregistre ; tout est retiré si l'enregistrement échoue.
function addLitAttachments(i, liste) {
  const l = DB.lit[i];
  if (!l) return Promise.resolve(false);
  return pjStash(liste).then(() => {
    const pieces = getLitAttachments(i);
    pieces.push(...liste);
    if (!persist()) {
      for (const p of liste) { const k = pieces.indexOf(p); if (k >= 0) pieces.splice(k, 1); }
      renderPjList(i);
      return false;
    }
    renderPjList(i);
    toast(_PJ_TROMBONE + liste.length + ' pièce(s) jointe(s) ajoutée(s)');
    return true;
  });
}

// Retire une pièce du litige (evIdx absent) ou d'un de ses événements.
function deleteLitAttachment(i, id, evIdx) {
  const l = DB.lit[i];
  if (!l) return false;
  const duLitige = evIdx == null || evIdx === '' || isNaN(+evIdx);
  const liste = duLitige ? getLitAttachments(i) : (l.events[+evIdx] && l.events[+evIdx].attachments) || [];
  const k = liste.findIndex((p) => p && p.id === id);
  if (k < 0) return false;
  const pj = liste[k];
  if (!confirm('Supprimer « ' + pj.name + ' » ?')) return false;
  liste.splice(k, 1);
  if (!persist()) { renderPjList(i); return false; }
  if (duLitige) {
    PJStore.del(id).catch(() => {});
    renderPjList(i);
    toast('Pièce jointe supprimée : ' + pj.name);
  } else {
    // Le contenu d'une pièce d'événement reste en base jusqu'au prochain ménage.
    renderPjList(i);
    toast('Pièce jointe supprimée');
  }
  return true;
}

function _pjTrouver(i, id, evIdx) {
  const l = DB.lit[i];
  if (!l) return null;
  const ev = evIdx !== '' && evIdx != null && l.events ? l.events[+evIdx] : null;
  const dans = (liste) => (Array.isArray(liste) ? liste : []).find((p) => p && p.id === id);
  return (ev && dans(ev.attachments)) || dans(l.attachments) || null;
}

function renderPjList(i) {
  const hote = document.getElementById('pj-liste');
  const l = DB.lit[i];
  if (!hote || !l) return;
  const lignes = [];
  for (const p of Array.isArray(l.attachments) ? l.attachments : []) if (p) lignes.push({ p, ev: '' });
  (Array.isArray(l.events) ? l.events : []).forEach((e, k) => {
    for (const p of e && Array.isArray(e.attachments) ? e.attachments : []) if (p) lignes.push({ p, ev: String(k), e });
  });
  const compte = document.getElementById('pj-compte');
  if (compte) compte.textContent = lignes.length ? '(' + lignes.length + ')' : '';
  if (!lignes.length) { hote.innerHTML = '<div class="pj-vide">Aucune pièce jointe</div>'; return; }
  hote.innerHTML = html`${lignes.map(({ p, ev, e }) =>
    html`<div class="pj-ligne" data-id="${p.id}" data-ev="${ev}"><span class="pj-icone">${
      _PJ_ICONE}</span><div class="pj-corps"><div class="pj-nom" title="${p.name}">${
      p.name}</div><div class="pj-taille">${fmtFileSize(p.size)} — ajouté le ${p.date || '?'}</div>${
      e ? html`<div class="pj-evenement">Événement : ${e.type || ''}${_litDate(e.date) ? ' (' + fmtDate(String(e.date).slice(0, 10)) + ')' : ''}</div>` : ''}</div><button type="button" class="btn btn-sm" data-pj="ouvrir">Ouvrir</button><button type="button" class="btn btn-sm btn-o" data-pj="dl" title="Télécharger">DL</button><button type="button" class="btn btn-sm btn-d no-print" data-pj="suppr" title="Supprimer">×</button></div>`)}`;
  hote.querySelectorAll('.pj-ligne').forEach((ligne) => {
    const id = ligne.getAttribute('data-id'), ev = ligne.getAttribute('data-ev');
    ligne.querySelectorAll('[data-pj]').forEach((b) => b.addEventListener('click', () => {
      const quoi = b.getAttribute('data-pj');
      if (quoi === 'suppr') { deleteLitAttachment(i, id, ev === '' ? undefined : +ev); return; }
      const pj = _pjTrouver(i, id, ev);
      if (!pj) return;
      if (quoi === 'ouvrir') openPdf(pj); else downloadPdf(pj);
    }));
  });
}

function _pjRendreAttente(hoteId, liste) {
  const hote = document.getElementById(hoteId);
  if (!hote) return;
  hote.innerHTML = html`${liste.map((p, k) =>
    html`<div class="pj-attente"><span class="pj-attente-nom" title="${
      p.name}">${p.name}</span><span class="pj-attente-taille">${
      fmtFileSize(p.size)}</span><button type="button" class="btn btn-sm btn-e" title="Retirer" data-retirer="${k}">×</button></div>`)}`;
  hote.querySelectorAll('[data-retirer]').forEach((b) => b.addEventListener('click', () => {
    liste.splice(+b.getAttribute('data-retirer'), 1);
    _pjRendreAttente(hoteId, liste);
  }));
}

function renderTePjList() { _pjRendreAttente('te-pj-liste', tePjTemp); }
function renderEvmPjList() { _pjRendreAttente('evm-pj-liste', evmPjTemp); }

// Le PDF d'une adresse de données : le texte après la première virgule, décodé, toujours en PDF.
function _pjBlob(data) {
  const texte = String(data);
  const virgule = texte.indexOf(',');
  const binaire = atob(virgule >= 0 ? texte.slice(virgule + 1) : texte);
  const octets = new Uint8Array(binaire.length);
  for (let k = 0; k < binaire.length; k++) octets[k] = binaire.charCodeAt(k);
  return new Blob([octets], { type: 'application/pdf' });
}

function _pjVisionneuse(pj, url) {
  const ancienne = document.getElementById('pj-visionneuse');
  if (ancienne && ancienne._fermer) ancienne._fermer();
  const calque = document.createElement('div');
  calque.id = 'pj-visionneuse';
  calque.setAttribute('role', 'dialog');
  calque.setAttribute('aria-modal', 'true');
  calque.setAttribute('aria-label', pj.name || 'PDF');
  calque.innerHTML = html`<div class="pj-visionneuse-tete">${_PJ_ICONE}<span class="pj-visionneuse-nom">${
    pj.name}</span><button type="button" class="btn btn-sm" data-v="dl">Télécharger</button><button type="button" class="btn btn-sm" data-v="fermer">✕ Fermer</button></div><iframe title="${
    pj.name}"></iframe>`;
  calque.querySelector('iframe').src = url;
  const touche = (e) => { if (e.key === 'Escape') { e.stopPropagation(); fermer(); } };
  const fermer = () => {
    document.removeEventListener('keydown', touche, true);
    calque.remove();
    URL.revokeObjectURL(url);
  };
  calque._fermer = fermer;
  calque.querySelector('[data-v="fermer"]').addEventListener('click', fermer);
  calque.querySelector('[data-v="dl"]').addEventListener('click', () => downloadPdf(pj));
  document.addEventListener('keydown', touche, true);
  document.body.appendChild(calque);
  calque.querySelector('[data-v="fermer"]').focus();
}

function openPdf(pj) {
  return pjWithData(pj).then((complet) => {
    if (!complet.data) { toast('Pièce jointe corrompue', 'err'); return; }
    let url;
    try { url = URL.createObjectURL(_pjBlob(complet.data)); } catch (e) { toast('Impossible d\'afficher le PDF', 'err'); return; }
    try {
      if (sjDansApp()) { _pjVisionneuse(pj, url); return; }
      const onglet = window.open(url, '_blank');
      if (!onglet) { _pjVisionneuse(pj, url); return; }
      setTimeout(() => URL.revokeObjectURL(url), 120000);
    } catch (e) {
      toast('Impossible d\'afficher le PDF', 'err');
    }
  }, () => toast('Contenu du PDF introuvable sur cet appareil', 'err')).catch(() => toast('Erreur ouverture PDF', 'err'));
}

function downloadPdf(pj) {
  return pjWithData(pj).then((complet) => {
    return telechargerFichier(pj.name || 'document.pdf', _pjBlob(complet.data));
  }, () => toast('Contenu du PDF introuvable sur cet appareil', 'err')).catch(() => toast('Erreur téléchargement', 'err'));
}

// La frise montre, sous chaque carte, le nombre de pièces de l'événement.
sjApresFrise(() => {
  const l = DB.lit[currentLitIdx];
  const bande = document.getElementById('tl-bande');
  if (!l || !bande) return;
  let ajout = false;
  bande.querySelectorAll('.tl-noeud[data-ev]').forEach((noeud) => {
    const ev = l.events[+noeud.getAttribute('data-ev')];
    const n = ev && Array.isArray(ev.attachments) ? ev.attachments.length : 0;
    const badge = noeud.querySelector('.tl-badge');
    if (!n || !badge) return;
    const ligne = document.createElement('div');
    ligne.className = 'tl-pj';
    ligne.innerHTML = html`${_PJ_TROMBONE}${n} PJ`;
    badge.appendChild(ligne);
    ajout = true;
  });
  if (ajout) bande._ajuster();
});

function _pjBrancher() {
  setupDropzone(document.getElementById('pj-zone'), document.getElementById('pj-input'), (fichiers) => {
    if (currentLitIdx < 0 || !DB.lit[currentLitIdx]) { toast('Ouvrez un litige d\'abord', 'err'); return; }
    const i = currentLitIdx;
    processPdfFiles(fichiers, (liste) => addLitAttachments(i, liste));
  });
  setupDropzone(document.getElementById('te-pj-zone'), document.getElementById('te-pj-input'),
    (fichiers) => processPdfFiles(fichiers, (liste) => { tePjTemp.push(...liste); renderTePjList(); }));
  setupDropzone(document.getElementById('evm-pj-zone'), document.getElementById('evm-pj-input'),
    (fichiers) => processPdfFiles(fichiers, (liste) => { evmPjTemp.push(...liste); renderEvmPjList(); }));
}
sjAuDemarrage(function () {
  document.addEventListener('DOMContentLoaded', _pjBrancher);
});

// Ouverture d'une fiche : la liste des pièces.
sjApresOuvertureFiche((i) => { if (DB.lit[i]) renderPjList(i); });

