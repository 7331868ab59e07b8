// Modèles de procédure, historique des modifications et notes d'un litige.
// Publie : TEMPLATES, addHist, renderHist, _litOuvrirModeles, _histVider, _litEnregistrerNotes.
// Interne : _litAppliquerModele.
// Inscrit à l'ouverture d'une fiche (sjApresOuvertureFiche) les notes,
// l'historique et « Fiche consultée ».
// Attend : closeM, currentLitIdx, DB, fmtDate, openM, persist, renderTL, sjActions, sjApresOuvertureFiche,
// sjIso, sjLitige, toast.
'use strict';

const TEMPLATES = {
  commercial: { titre: 'Litige commercial', resume: 'Mise en demeure → Assignation → Audience → Jugement', etapes: [
    ['Mise en demeure', 'Envoi mise en demeure recommandée'], ['Assignation', 'Assignation devant le Tribunal de commerce'],
    ['Audience', 'Audience de mise en état'], ['Audience', 'Audience de plaidoiries'], ['Jugement', 'Rendu du jugement']] },
  appel: { titre: 'Procédure d\'appel', resume: 'Declaration d\'appel → Conclusions → Audience → Arret', etapes: [
    ['Appel', 'Déclaration d’appel'], ['Audience', 'Orientation – conseiller de la mise en état'],
    ['Audience', 'Audience de plaidoiries'], ['Jugement', 'Arrêt de la Cour d’appel']] },
  expertise: { titre: 'Expertise judiciaire', resume: 'Saisine → Reunion expertise → Rapport → Audience', etapes: [
    ['Assignation', 'Saisine du juge pour expertise'], ['Expertise', 'Première réunion d’expertise'],
    ['Expertise', 'Dépôt du rapport d’expertise'], ['Audience', 'Audience sur le fond'], ['Jugement', 'Jugement au fond']] },
  prud: { titre: 'Prud\'hommes', resume: 'Saisine → Bureau conciliation → Audience jugement', etapes: [
    ['Assignation', 'Saisine du Conseil de prud’hommes'], ['Audience', 'Bureau de conciliation et d’orientation'],
    ['Audience', 'Audience de jugement'], ['Jugement', 'Rendu du jugement']] },
  recouvrement: { titre: 'Recouvrement', resume: 'Mise en demeure → Injonction de payer → Signification', etapes: [
    ['Mise en demeure', 'Mise en demeure de payer'], ['Assignation', 'Requête en injonction de payer'],
    ['Jugement', 'Ordonnance portant injonction de payer'], ['Assignation', 'Signification de l’ordonnance']] },
  transaction: { titre: 'Negociation', resume: 'Mise en demeure → Negociation → Protocole transactionnel', etapes: [
    ['Mise en demeure', 'Mise en demeure amiable'], ['Audience', 'Négociation et échanges de propositions'],
    ['Transaction', 'Signature du protocole transactionnel']] },
};

function _litOuvert() {
  return currentLitIdx >= 0 && DB.lit[currentLitIdx] ? DB.lit[currentLitIdx] : null;
}

// « 05/03/2026 09:07 » : date et heure locales d'une entrée d'historique.
function _histHorodatage(d) {
  const p = (x) => String(x).padStart(2, '0');
  return fmtDate(sjIso(d)) + ' ' + p(d.getHours()) + ':' + p(d.getMinutes());
}

// Ajoute l'entrée en tête, garde les 50 plus récentes ; renvoie le résultat de l'enregistrement.
function addHist(txt, type) {
  const l = _litOuvert();
  if (!l) return false;
  if (!Array.isArray(l.hist)) l.hist = [];
  l.hist.unshift({ date: _histHorodatage(new Date()), txt: String(txt), type: type || 'info' });
  if (l.hist.length > 50) l.hist.pop();
  const ok = persist();
  renderHist();
  return ok;
}

// Libellé de chaque sorte de modification ; sa teinte vient de la feuille (hist-badge-<sorte>).
const _HIST_BADGES = { add: 'Ajout', edit: 'Modif', del: 'Suppr', info: 'Info' };

function renderHist() {
  const liste = document.getElementById('hist-liste');
  const l = _litOuvert();
  if (!liste || !l) return;
  const hist = Array.isArray(l.hist) ? l.hist : [];
  if (!hist.length) { liste.innerHTML = '<div class="hist-vide">Aucune modification enregistrée.</div>'; return; }
  liste.innerHTML = html`${hist.map((h) => {
    const sorte = h && Object.prototype.hasOwnProperty.call(_HIST_BADGES, h.type) ? h.type : 'info';
    return html`<div class="hist-item"><span class="hist-date">${
      h && h.date}</span><span class="hist-badge hist-badge-${sorte}">${_HIST_BADGES[sorte]}</span><span class="hist-txt">${h && h.txt}</span></div>`;
  })}`;
}

function _histVider() {
  const l = _litOuvert();
  if (!l || !confirm('Vider l historique ?')) return;
  l.hist = [];
  persist();
  renderHist();
}

function _litOuvrirModeles() {
  const grille = document.getElementById('tpl-grille');
  if (grille) {
    grille.innerHTML = html`${Object.keys(TEMPLATES).map((cle) => {
      const t = TEMPLATES[cle];
      return html`<button type="button" class="tpl-card" data-tpl="${cle}"><b>${
        t.titre}</b><div class="tpl-card-resume">${t.resume}</div></button>`;
    })}`;
    grille.querySelectorAll('[data-tpl]').forEach((b) => b.addEventListener('click', () => _litAppliquerModele(b.getAttribute('data-tpl'))));
  }
  openM('m-tpl');
}

function _litAppliquerModele(cle) {
  const l = _litOuvert(), t = TEMPLATES[cle];
  if (!l || !t) return;
  const n = t.etapes.length;
  if (!confirm('Ajouter ' + n + ' étapes de procédure à ce litige ? Les étapes existantes seront conservées.')) return;
  if (!Array.isArray(l.events)) l.events = [];
  for (const [type, desc] of t.etapes) l.events.push({ type, desc, date: '', doc: '', url: '' });
  persist();
  closeM('m-tpl');
  renderTL();
  toast('Modèle appliqué : ' + n + ' étapes ajoutées');
}

function _litEnregistrerNotes() {
  const l = _litOuvert(), zone = document.getElementById('lit-notes');
  if (!l || !zone) return;
  l.notes = zone.value;
  persist();
  toast('Notes enregistrées');
}

// Ouverture d'une fiche, étapes 8 et 9 : les notes, puis l'historique et sa trace de consultation.
sjApresOuvertureFiche((i) => {
  const l = DB.lit[i];
  if (!l) return;
  const zone = document.getElementById('lit-notes');
  if (zone) zone.value = l.notes || '';
  renderHist();
  const dernier = Array.isArray(l.hist) && l.hist[0] ? l.hist[0].txt : '';
  if (dernier !== 'Fiche consultée' && dernier !== 'Fiche consultee') addHist('Fiche consultée', 'info');
});

Object.assign(sjLitige, { _histHorodatage });

sjActions({
  litModeles: () => _litOuvrirModeles(),
  litNotes: () => _litEnregistrerNotes(),
  histVider: () => _histVider(),
});
