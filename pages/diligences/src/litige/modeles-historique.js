// Modèles de procédure, historique des modifications et notes d'un litige.
// Publie : TEMPLATES, addHist, renderHist, _litOuvrirModeles, _litAppliquerModele, _histVider,
// _litEnregistrerNotes, _histHorodatage. Inscrit à l'ouverture d'une fiche (sjApresOuvertureFiche) les notes,
// l'historique et « Fiche consultée ».
// Attend (à l'appel) : DB, currentLitIdx, persist, toast, esc, openM, closeM, renderTL.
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

const _HIST_BADGES = {
  add: ['Ajout', 'rgba(72,187,120,.2)', '#48bb78', '#166534'],
  edit: ['Modif', 'rgba(99,179,237,.2)', '#63b3ed', '#1e40af'],
  del: ['Suppr', 'rgba(252,129,129,.2)', '#fc8181', '#991b1b'],
  info: ['Info', 'rgba(160,174,192,.15)', '#a0aec0', '#475569'],
};

function renderHist() {
  const liste = document.getElementById('hist-liste');
  const l = _litOuvert();
  if (!liste || !l) return;
  const hist = Array.isArray(l.hist) ? l.hist : [];
  if (!hist.length) { liste.innerHTML = '<div class="hist-vide" style="color:var(--text2);font-size:.8125rem">Aucune modification enregistrée.</div>'; return; }
  const clair = document.body && document.body.classList.contains('light');
  liste.innerHTML = html`${hist.map((h) => {
    const b = _HIST_BADGES[h && h.type] || _HIST_BADGES.info;
    return html`<div class="hist-item" style="display:flex;gap:8px;align-items:baseline;padding:4px 0;border-bottom:1px solid var(--border)"><span class="hist-date" style="font-variant-numeric:tabular-nums;font-size:.75rem;color:var(--text3);white-space:nowrap">${
      h && h.date}</span><span class="hist-badge" style="font-size:.75rem;padding:1px 6px;border-radius:6px;background:${b[1]};color:${
      clair ? b[3] : b[2]}">${b[0]}</span><span class="hist-txt">${h && h.txt}</span></div>`;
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
      return html`<button type="button" class="tpl-card" data-tpl="${cle}" style="text-align:left;padding:12px;border-radius:12px;border:1px solid var(--border);background:var(--card);color:var(--text);cursor:pointer"><b>${
        t.titre}</b><div style="font-size:.78rem;color:var(--text2);margin-top:4px">${t.resume}</div></button>`;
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
