// La checklist d'un litige : tâches par phase, progression, modèles.
// Publie : CHK_TPLS, getChecklist, renderChecklist, _chkBasculerForm, _chkAjouter, _chkVider,
// _chkOuvrirModeles.
// Interne : _chkEtat, _chkTexte.
// Inscrit la checklist à l'ouverture d'une fiche (sjApresOuvertureFiche).
// Attend : closeM, currentLitIdx, DB, openM, persist, renderPointDossier, sjActions, sjApresOuvertureFiche,
// toast.
'use strict';

const CHK_TPLS = [
  { nom: 'Litige commercial', phases: [
    ['Pré-contentieux', ['Mise en demeure envoyée', 'Réponse adverse reçue', 'Tentative de conciliation']],
    ['Instance', ['Assignation rédigée', 'Signification huissier', 'Conclusions notifiées', 'Pièces communiquées', 'Bordereau récapitulatif']],
    ['Jugement', ['Audience plaidée', 'Jugement rendu', 'Signification du jugement', 'Délai d’appel vérifié']]] },
  { nom: 'Procédure d\'appel', phases: [
    ['Déclaration', ['Déclaration d’appel déposée', 'Constitution avocat', 'Signification adverse']],
    ['Instruction', ['Conclusions appelant notifiées', 'Conclusions intimé reçues', 'Réplique déposée', 'Clôture de l’instruction']],
    ['Arrêt', ['Audience plaidée', 'Arrêt rendu', 'Signification de l’arrêt', 'Exécution forcée si besoin']]] },
  { nom: 'Expertise judiciaire', phases: [
    ['Saisine', ['Ordonnance de saisine', 'Consignation versée', 'Convocation parties reçue']],
    ['Opérations', ['Réunion d’expertise', 'Dire déposé', 'Rapport provisoire reçu', 'Observations transmises']],
    ['Rapport', ['Rapport définitif déposé', 'Audience sur rapport', 'Jugement au fond']]] },
  { nom: 'Recouvrement', phases: [
    ['Amiable', ['Relance amiable 1', 'Relance amiable 2', 'Mise en demeure formelle']],
    ['Judiciaire', ['Injonction de payer déposée', 'Signification', 'Certificat de non-opposition', 'Saisie engagée']]] },
  { nom: 'Prud\'hommes', phases: [
    ['Saisine', ['Requête déposée', 'Convocation reçue', 'Pièces compilées']],
    ['Bureau conciliation', ['Audience conciliation', 'PV de non-conciliation']],
    ['Jugement', ['Conclusions déposées', 'Audience jugement', 'Jugement rendu', 'Exécution']]] },
];

// Le texte d'une tâche, quel que soit le champ où une version l'a rangé.
function _chkTexte(t) {
  return t == null ? '' : String(t.txt != null ? t.txt : t.task != null ? t.task : t.t != null ? t.t : '');
}

// Les tâches du litige ouvert ; l'ancien champ « checklist » est versé une fois dans « checks ».
function getChecklist() {
  const l = currentLitIdx >= 0 ? DB.lit[currentLitIdx] : null;
  if (!l) return [];
  if (!Array.isArray(l.checks)) l.checks = [];
  if (Array.isArray(l.checklist) && l.checklist.length) {
    l.checks.push(...l.checklist);
    delete l.checklist;
    persist();
  }
  return l.checks;
}

// Progression et groupes par phase (phases dans l'ordre de leur première apparition).
function _chkEtat(taches) {
  const faites = taches.filter((t) => t && t.done).length;
  const total = taches.length;
  const groupes = [];
  taches.forEach((t, i) => {
    const phase = (t && String(t.phase || '').trim()) || 'Général';
    let g = groupes.find((x) => x.phase === phase);
    if (!g) groupes.push(g = { phase, taches: [] });
    g.taches.push(i);
  });
  const p = total ? Math.round(faites / total * 100) : 0;
  const ligne = total
    ? faites + ' / ' + total + ' tâche' + (total > 1 ? 's' : '') + ' complétée' + (faites > 1 ? 's' : '')
    : 'Aucune tâche — ajoutez-en ou choisissez un modèle.';
  return { faites, total, p, ligne, groupes };
}

function renderChecklist() {
  renderPointDossier();
  const liste = document.getElementById('chk-liste');
  if (!liste || currentLitIdx < 0 || !DB.lit[currentLitIdx]) return;
  const taches = getChecklist();
  const e = _chkEtat(taches);
  const barre = document.getElementById('chk-barre');
  if (barre) barre.style.width = e.p + '%';
  const pct = document.getElementById('chk-pct');
  if (pct) pct.textContent = e.p + '%';
  const resume = document.getElementById('chk-resume');
  if (resume) resume.textContent = e.ligne;
  const choix = document.getElementById('chk-phase');
  if (choix) {
    const avant = choix.value;
    choix.innerHTML = html`<option value="">Choisir une phase</option>${e.groupes.map((g) => html`<option>${g.phase}</option>`)}`;
    choix.value = e.groupes.some((g) => g.phase === avant) ? avant : '';
  }
  liste.innerHTML = html`${e.groupes.map((g) => {
    const faites = g.taches.filter((i) => taches[i].done).length;
    return html`<div class="pcheck-phase"><div class="pcheck-titre">${
      g.phase}  ${faites}/${g.taches.length}</div>${g.taches.map((i) => html`<div class="check-item${taches[i].done ? ' done' : ''}"><input type="checkbox" data-chk="${
      i}"${taches[i].done ? html` checked` : ''} aria-label="Fait"><span class="check-txt">${_chkTexte(taches[i])}</span><button type="button" class="btn btn-sm btn-d" title="Supprimer" data-chk-suppr="${
      i}">×</button></div>`)}</div>`;
  })}`;
  liste.querySelectorAll('[data-chk]').forEach((c) => c.addEventListener('change', () => {
    const t = taches[+c.getAttribute('data-chk')];
    if (t) t.done = c.checked;
    persist();
    renderChecklist();
  }));
  liste.querySelectorAll('[data-chk-suppr]').forEach((b) => b.addEventListener('click', () => {
    taches.splice(+b.getAttribute('data-chk-suppr'), 1);
    persist();
    renderChecklist();
  }));
}

function _chkBasculerForm() {
  const f = document.getElementById('chk-form');
  if (!f) return;
  f.hidden = !f.hidden;
  if (!f.hidden) { const t = document.getElementById('chk-texte'); if (t) t.focus(); }
}

function _chkAjouter() {
  const champ = document.getElementById('chk-texte');
  const texte = champ ? champ.value.trim() : '';
  if (!texte || currentLitIdx < 0 || !DB.lit[currentLitIdx]) return;
  const phase = (document.getElementById('chk-phase') || {}).value || 'Général';
  getChecklist().push({ txt: texte, phase, done: false });
  champ.value = '';
  persist();
  renderChecklist();
}

function _chkVider() {
  const l = currentLitIdx >= 0 ? DB.lit[currentLitIdx] : null;
  if (!l || !confirm('Vider toute la checklist de ce litige ?')) return;
  l.checks = [];
  persist();
  renderChecklist();
}

function _chkOuvrirModeles() {
  const grille = document.getElementById('chk-tpl-grille');
  if (grille) {
    grille.innerHTML = html`${CHK_TPLS.map((t, k) => {
      const n = t.phases.reduce((s, ph) => s + ph[1].length, 0);
      return html`<button type="button" class="tpl-card" data-chk-tpl="${k}"><b>${
        t.nom}</b><div class="tpl-card-resume">${t.phases.length} phases · ${n} tâches</div></button>`;
    })}`;
    grille.querySelectorAll('[data-chk-tpl]').forEach((b) => b.addEventListener('click', () => _chkAppliquer(+b.getAttribute('data-chk-tpl'))));
  }
  openM('chk-tpl-modal');
}

function _chkAppliquer(k) {
  const t = CHK_TPLS[k];
  if (!t || currentLitIdx < 0 || !DB.lit[currentLitIdx]) return;
  if (!confirm('Appliquer ce modele ? Les taches existantes sont conservees.')) return;
  const taches = getChecklist();
  for (const [phase, liste] of t.phases) for (const txt of liste) taches.push({ txt, phase, done: false });
  persist();
  renderChecklist();
  closeM('chk-tpl-modal');
  toast('Modèle appliqué : ' + t.nom);
}

// Ouverture d'une fiche : la checklist (étape 10, avec le temps passé).
sjApresOuvertureFiche((i) => { if (DB.lit[i]) renderChecklist(); });

sjActions({
  chkFormulaire: () => _chkBasculerForm(),
  chkModeles: () => _chkOuvrirModeles(),
  chkVider: () => _chkVider(),
  chkAjouter: () => _chkAjouter(),
});
