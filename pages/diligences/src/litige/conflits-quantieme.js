// Alerte de conflit d'intérêts, passerelle vers Dodevozez (aller et retour) et boutons de recherche IA.
// Publie : SJ_MOTS_VIDES, SJ_IA_ADRESSES, sjNomPlat, sjConflits, sjMajConflit, sjRecevoirQuantieme,
// sjVersQuantieme, sjDepartQuantieme, sjQuestionPerplexity, sjQuestionCopilot, _sjPerplexity, _sjCopilot.
// Inscrit l'alerte après le
// formulaire d'un litige (sjApresFormulaireLitige).
// Attend : DB, editIdx, fmtDate, persist, sjActions, sjApresFormulaireLitige, sjAuDemarrage, sjAujourdhui,
// sjDateReelle, sjKey, sjLitige, sjProfils, sjRead, sjTyperEnregistrement, toast, tpsLit.
'use strict';
const { _litDate, _litAUnMontant, _litMontant, _histHorodatage } = sjLitige;

const SJ_MOTS_VIDES = ['sas', 'sasu', 'sarl', 'eurl', 'sa', 'sci', 'snc', 'scp', 'selarl', 'selas', 'gie', 'sca', 'scs', 'ei', 'eirl',
  'ste', 'societe', 'groupe', 'holding', 'cie', 'compagnie', 'et', 'de', 'la', 'le', 'les', 'des', 'du', 'd', 'l', 'm', 'mme', 'monsieur', 'madame'];

// Adresses des services de recherche ouverts depuis une fiche (réglages de la page).
const SJ_IA_ADRESSES = { perplexity: 'https://www.perplexity.ai', copilot: 'https://copilot.microsoft.com/' };

function sjNomPlat(nom) {
  return sjKey(nom).replace(/[^a-z0-9 ]+/g, ' ').split(' ')
    .filter((m) => m && !SJ_MOTS_VIDES.includes(m)).join(' ');
}

function _sjCorrespond(a, b) {
  if (a === b) return true;
  const court = a.length <= b.length ? a : b, long = court === a ? b : a;
  if (court.length >= 4 && long.includes(court)) return true;
  const ma = a.split(' '), mb = b.split(' ');
  const communs = ma.filter((m) => m.length > 2 && mb.includes(m)).length;
  return communs >= 2 && communs >= Math.min(ma.length, mb.length);
}

function sjConflits(adv) {
  const a = sjNomPlat(adv);
  if (a.length < 3) return [];
  const candidats = [];
  for (const s of DB.soc || []) if (s) candidats.push({ nom: s.nom, desc: 'la société cliente' + (s.ref ? ' ' + s.ref : '') });
  for (const c of DB.ctr || []) if (c && String(c.soc || '').trim()) candidats.push({ nom: c.soc, desc: 'le client du contrat ' + (c.ref || '') });
  const vus = new Set(), resultats = [];
  for (const c of candidats) {
    const b = sjNomPlat(c.nom);
    if (!b || vus.has(b)) continue;
    if (_sjCorrespond(a, b)) {
      vus.add(b);
      resultats.push(c.desc + ' « ' + c.nom + ' »');
    }
  }
  return resultats;
}

function sjMajConflit() {
  const champ = document.getElementById('l-adv');
  if (!champ) return;
  let bandeau = document.getElementById('l-adv-conflit');
  if (!bandeau) {
    // Le bandeau se place sous le champ de l'adversaire la première fois qu'il sert.
    bandeau = document.createElement('div');
    bandeau.id = 'l-adv-conflit';
    bandeau.setAttribute('role', 'alert');
    bandeau.hidden = true;
    champ.insertAdjacentElement('afterend', bandeau);
  }
  const liste = sjConflits(champ.value);
  if (!liste.length) { bandeau.hidden = true; bandeau.style.display = 'none'; bandeau.innerHTML = ''; return; }
  bandeau.hidden = false;
  bandeau.style.display = '';
  bandeau.innerHTML = html`<b>Conflit d'intérêts possible :</b> l'adversaire correspond à ${liste.join(', ')}.`;
}

sjAuDemarrage(function () {
  document.addEventListener('input', (e) => { if (e.target && e.target.id === 'l-adv') sjMajConflit(); });

  // Avant le propre gestionnaire du bouton : une création contre un client demande confirmation.
  document.addEventListener('click', (e) => {
    const bouton = e.target && e.target.closest ? e.target.closest('#btn-lit-save') : null;
    if (!bouton || !(window.editIdx < 0)) return;
    const champ = document.getElementById('l-adv');
    const liste = champ ? sjConflits(champ.value) : [];
    if (!liste.length) return;
    if (!confirm('Conflit d\'intérêts possible : l\'adversaire correspond à ' + liste.join(', ') + '.\n\nCréer ce litige quand même ?')) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);

  // Après le gestionnaire : l'alerte suit le formulaire qui vient de s'ouvrir pour un nouveau litige.
  document.addEventListener('click', (e) => {
    if (e.target && e.target.closest && e.target.closest('#btn-new-lit')) setTimeout(sjMajConflit, 0);
  });
});

sjApresFormulaireLitige(() => sjMajConflit());

// Date de départ des délais : la première assignation datée, sinon l'ouverture, sinon aujourd'hui.
function sjDepartQuantieme(l) {
  const assignations = (Array.isArray(l.events) ? l.events : [])
    .filter((e) => e && e.type === 'Assignation' && _litDate(e.date)).map((e) => String(e.date).slice(0, 10)).sort();
  if (assignations.length) return assignations[0];
  if (_litDate(l.date)) return String(l.date).slice(0, 10);
  return sjAujourdhui();
}

function sjVersQuantieme() {
  const l = tpsLit();
  if (!l) return;
  window.location.href = 'quantieme.html?sjpf=' + encodeURIComponent(sjProfils._pfActive || '') +
    '&sjlit=' + encodeURIComponent(l.ref || '') + '&depart=' + sjDepartQuantieme(l);
}

function sjRecevoirQuantieme() {
  const CLE = 'sj-boite-quantieme';
  const boite = sjRead(CLE, []);
  if (!Array.isArray(boite) || !boite.length) return;
  const gardees = [];
  let ajoutes = 0, ecartees = 0, derniere = '', traite = false;
  for (const env of boite) {
    if (!env || typeof env !== 'object') continue;
    if (env.pf && env.pf !== sjProfils._pfActive) { gardees.push(env); continue; }
    const l = DB.lit.find((x) => x && x.ref === env.lit);
    if (!l) {
      setTimeout(() => toast('Litige ' + env.lit + ' introuvable : échéances de Dodevozez ignorées', 'err'), 400);
      continue;
    }
    if (!Array.isArray(l.events)) l.events = [];
    // Une échéance venue de la boîte passe les vérifications des autres imports : les champs d'un
    // événement à leur forme, une date réelle ; une autre est écartée.
    (Array.isArray(env.events) ? env.events : []).forEach((brut, k) => {
      let ev;
      try {
        ev = sjTyperEnregistrement('evenement', brut, 'échéance n° ' + (k + 1));
        if (!sjDateReelle(ev.date)) throw new Error('date non valide');
      } catch (e) { ecartees++; return; }
      if (l.events.some((x) => x && x.date === ev.date && x.desc === ev.desc)) return;
      l.events.push(ev);
      ajoutes++;
    });
    if (!Array.isArray(l.hist)) l.hist = [];
    l.hist.unshift({ date: _histHorodatage(new Date()), txt: 'Échéances calculées par Dodevozez : ' + (env.procedure || ''), type: 'add' });
    derniere = env.lit;
    traite = true;
  }
  try {
    localStorage.setItem(CLE, JSON.stringify(gardees));
  } catch (e) { /* la boîte sera relue au prochain passage */ }
  if (ecartees) {
    setTimeout(() => toast(ecartees + ' échéance(s) de Dodevozez écartée(s) : date ou texte illisible', 'err'), 900);
  }
  if (ajoutes) {
    persist();
    setTimeout(() => toast(ajoutes + ' échéance(s) de Dodevozez versée(s) dans ' + derniere), 400);
  } else if (traite) {
    setTimeout(() => toast('Ces échéances figuraient déjà dans ' + derniere), 400);
  }
}

function _sjNA(v) {
  return v == null || String(v).trim() === '' ? 'N/A' : String(v);
}

function sjQuestionPerplexity(l) {
  const evs = (Array.isArray(l.events) ? l.events : []).filter(Boolean);
  let q = 'Je suis juriste et j’analyse le litige suivant. ' +
    'Objet : ' + _sjNA(l.obj) + '. ' + 'Adversaire : ' + _sjNA(l.adv) + '. ' + 'Juridiction : ' + _sjNA(l.jur) + '. ' +
    'Niveau de risque : ' + _sjNA(l.niv) + '. ' +
    'Risque financier : ' + (_sjNA(l.risque) === 'N/A' ? 'N/A' : l.risque + ' EUR') + '. ';
  if (evs.length) {
    q += 'Étapes de procédure : ' + evs.map((e) => _sjNA(e.type) + (e.date ? ' (' + e.date + ')' : '') + (e.desc ? ': ' + e.desc : '')).join(', ') + '. ';
  }
  if (String(l.notes || '').trim()) q += 'Notes : ' + l.notes + '. ';
  return q + 'Quels sont les fondements juridiques applicables en droit français, les risques principaux, la stratégie recommandée et la jurisprudence pertinente ?';
}

function sjQuestionCopilot(l) {
  const evs = (Array.isArray(l.events) ? l.events : []).filter(Boolean).slice(-5);
  let q = 'Analyse juridique - ' + _sjNA(l.ref) + ' --- ' + 'Objet: ' + _sjNA(l.obj) + ' | ' + 'Adversaire: ' + _sjNA(l.adv) + ' | ' +
    'Juridiction: ' + _sjNA(l.jur) + ' | ' + 'Risque: ' + (_litAUnMontant(l.risque) ? _litMontant(l.risque) : 'N/A') + ' | ' +
    'Niveau: ' + _sjNA(l.niv) + ' --- ';
  if (evs.length) {
    q += 'Événements: ' + evs.map((e) => _sjNA(e.type) + (_litDate(e.date) ? ' (' + fmtDate(String(e.date).slice(0, 10)) + ')' : '') +
      (e.desc ? ': ' + String(e.desc).slice(0, 80) : '')).join(' | ') + ' --- ';
  }
  if (String(l.notes || '').trim()) q += 'Notes: ' + String(l.notes).slice(0, 300) + ' --- ';
  return q + 'Question : quels sont les fondements juridiques applicables, les risques principaux et la stratégie recommandée en droit français ?';
}

function _sjPerplexity() {
  const l = tpsLit();
  if (!l) return;
  if (!confirm('Ce bouton ouvre Perplexity dans votre navigateur et lui transmet, dans l\'adresse de la recherche : l\'objet, l\'adversaire, la juridiction, le niveau de risque, les étapes et les notes de ce litige.\n\nÉvitez-le si ces informations sont confidentielles. Continuer ?')) return;
  const base = String(SJ_IA_ADRESSES.perplexity).replace(/\/+$/, '');
  window.open(base + '/search?q=' + encodeURIComponent(sjQuestionPerplexity(l)), '_blank', 'noopener');
}

function _sjCopilot() {
  const l = tpsLit();
  if (!l) return;
  const q = sjQuestionCopilot(l);
  const apple = /Mac|iPhone|iPad|iPod/i.test((navigator.platform || '') + ' ' + (navigator.userAgent || ''));
  const ok = () => toast('Question copiée : collez-la dans Copilot (' + (apple ? '⌘V' : 'Ctrl+V') + ')');
  const refus = () => toast('Copie impossible : sélectionnez et copiez la question vous-même', 'err');
  try {
    navigator.clipboard.writeText(q).then(ok, refus);
  } catch (e) { refus(); }
  window.open(SJ_IA_ADRESSES.copilot, '_blank', 'noopener');
}

sjActions({
  iaPerplexity: () => _sjPerplexity(),
  iaCopilot: () => _sjCopilot(),
});
