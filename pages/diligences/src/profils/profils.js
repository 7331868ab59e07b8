// Profils : la liste (cinq au plus), leurs clés de stockage, l'ouverture, l'enregistrement de la base,
// l'écran de choix, le formulaire et la suppression ; la reprise des données d'une version à profil
// unique.
// Publie : PF_COLORS, pfAll, pfSave, pfDataKey, pfInitials, pfActivate, pfLoadData,
// pfShowScreen, pfRenderScreen, pfUpdateSidebar, pfModalOpen, pfModalClose, pfModalSave,
// pfDeleteFromScreen, pfExecuteDelete, pfDelete, pfMigrate, pfInit, persist, sjApresEnregistrement, sjEnregistrerDb,
// sjAlerteNonEnregistre, sjAuChangementDeProfil.
// Attend : checkNotifs, CNT, DB, pinOpen, renderCons, renderCtr, renderDash, renderLit, renderSoc,
// sjAppliquerPin, sjAuDemarrage, sjCle, sjCryptoDispo, sjEchanges, sjEcrireChiffre, sjEstChiffre, sjIso,
// sjMigratePj, sjNormalize, sjOuvrirAncre, sjProfils, sjProtegerDansCopie, sjRead, sjRecevoirQuantieme,
// sjSyncCounters, toast.
'use strict';
const { _sjBaseComplete, _sjCompteurs, _PRELOAD_DB, _PRELOAD_CNT } = sjProfils;

const PF_COLORS = ['#2E7D52', '#C5963A', '#2E5090', '#8B5CF6', '#DC2626', '#059669', '#D97706', '#7C3AED', '#0891B2', '#BE185D'];
const PF_MAX = 5;
const _PF_SANS_COULEUR = '#5034DC';
const _PF_HERITAGE = [['sj1', 'data'], ['sj1-cnt', 'cnt'], ['sj1-act', 'act'], ['sj1-pins', 'pins']];
const _PF_BASE_VIDE = '{"soc":[],"ctr":[],"lit":[],"cons":[]}';
let _pfActive = null;
let _pfEdition = null;      // id du profil du formulaire, null pour un nouveau
let _pfCouleurChoisie = null;
let _sjAlerteVue = 0;
// Le profil ouvert : les autres fragments le lisent et le changent par sjProfils._pfActive.
Object.defineProperty(sjProfils, '_pfActive', { get: () => _pfActive, set: (v) => { _pfActive = v; }, enumerable: true });

// Un message court, quand le cadre de la page est là.
function _pfMessage(texte, type) {
  toast(texte, type);
}

function _pfEl(id) {
  return typeof document !== 'undefined' ? document.getElementById(id) : null;
}

let _pfListeIllisible = false;  // la dernière lecture a trouvé un texte illisible, mis de côté

// pfAll() : la liste relue à chaque appel ; absente ou illisible, une liste vide (le texte illisible
// est gardé sous sj-profiles-corrompu, la liste neuve l'écrasera).
function pfAll() {
  let brut = null;
  _pfListeIllisible = false;
  try {
    brut = localStorage.getItem('sj-profiles');
    const liste = JSON.parse(brut);
    if (liste === null) return [];
    if (!Array.isArray(liste)) throw new Error('liste de profils attendue');
    return liste.filter(function (p) { return p && typeof p === 'object' && typeof p.id === 'string' && p.id; });
  } catch (e) {
    console.warn('Lecture sj-profiles impossible :', e);
    if (brut !== null && brut !== undefined) {
      _pfListeIllisible = true;
      try { localStorage.setItem('sj-profiles-corrompu', brut); } catch (e2) { /* rien de mieux à faire */ }
    }
    return [];
  }
}

// Les profils dont la base en clair est encore là quand la liste qui les nommait est illisible : ils
// reviennent sous un nom d'attente plutôt que de laisser leurs dossiers hors d'atteinte. Une base
// chiffrée ne peut revenir ainsi (son sel et son témoin étaient dans la liste).
function _pfRetrouver() {
  const ids = [];
  let chiffres = 0;
  for (let i = 0; i < localStorage.length; i++) {
    const m = /^sjp-(p\d+)-data$/.exec(String(localStorage.key(i)));
    if (!m || ids.indexOf(m[1]) >= 0) continue;
    let lu = null;
    try { lu = JSON.parse(localStorage.getItem(m[0])); } catch (e) { lu = null; }
    if (sjEstChiffre(lu)) { chiffres++; continue; }
    if (lu && typeof lu === 'object') ids.push(m[1]);
  }
  ids.sort();
  const liste = ids.slice(0, PF_MAX).map(function (id, n) {
    return { id: id, name: 'Profil retrouvé ' + (n + 1), role: '', color: PF_COLORS[n % PF_COLORS.length], pin: '' };
  });
  return { liste: liste, chiffres: chiffres };
}

function _pfPrevenir(texte) {
  try { alert(texte); } catch (e) { console.warn(texte); }
}

// pfSave(liste) : écrit la liste ; lève quand le stockage refuse.
function pfSave(list) {
  localStorage.setItem('sj-profiles', JSON.stringify(list));
}

function _pfTrouver(pid) {
  const liste = pfAll();
  for (let i = 0; i < liste.length; i++) if (liste[i].id === pid) return liste[i];
  return null;
}

// pfDataKey(nom) : la clé du profil ouvert pour un nom de l'ancienne version ; sans profil ouvert, le
// nom lui-même (celui qui écrit vérifie _pfActive).
function pfDataKey(name) {
  if (!_pfActive) return name;
  for (let i = 0; i < _PF_HERITAGE.length; i++) {
    if (_PF_HERITAGE[i][0] === name) return 'sjp-' + _pfActive + '-' + _PF_HERITAGE[i][1];
  }
  return 'sjp-' + _pfActive + '-' + name;
}

function pfInitials(name) {
  return String(name || '').split(' ').filter(Boolean).map(function (m) { return Array.from(m)[0]; })
    .slice(0, 2).join('').toUpperCase();
}

// La couleur d'avatar, prise dans PF_COLORS seulement : une valeur restaurée ne va jamais telle
// quelle dans un style.
function _pfCouleur(p) {
  const c = p && typeof p.color === 'string' ? p.color.toUpperCase() : '';
  for (let i = 0; i < PF_COLORS.length; i++) if (PF_COLORS[i] === c) return PF_COLORS[i];
  return _PF_SANS_COULEUR;
}

// ---- Enregistrement ----

// sjAlerteNonEnregistre(erreur) : l'alerte bloquante d'un enregistrement manqué, une fois par 3 s.
function sjAlerteNonEnregistre(error) {
  console.error('persist:', error);
  const maintenant = Date.now();
  if (maintenant - _sjAlerteVue < 3000) return;
  _sjAlerteVue = maintenant;
  try {
    alert('Attention : la dernière modification n\'a PAS été enregistrée, le stockage du navigateur est plein.\n\n' +
      'Retirez des pièces jointes PDF volumineuses, puis exportez une sauvegarde JSON.');
  } catch (e) { /* pas de fenêtre d'alerte : la console suffit */ }
}

// sjEnregistrerDb() : enregistre CNT puis DB du profil ouvert ; vrai quand c'est fait ou mis en file,
// faux quand le stockage a refusé (le changement reste en mémoire).
function sjEnregistrerDb() {
  const pid = _pfActive;
  if (!pid) return false;
  // Un autre onglet a écrit la base depuis : l'écrire d'ici effacerait son travail.
  if (sjProfils._sjBaseChangeeAilleurs(pid)) {
    sjProfils._sjConflitOnglets(pid);
    return false;
  }
  try {
    localStorage.setItem('sjp-' + pid + '-cnt', JSON.stringify(CNT));
    const texte = JSON.stringify(DB);
    const p = _pfTrouver(pid);
    // Protégé, ou un premier code en cours de pose : la file décide au moment d'écrire.
    if ((p && p.chiffre) || sjProfils._sjChangementEnCours(pid)) {
      sjEcrireChiffre(pid, 'sjp-' + pid + '-data', texte);
      return true;
    }
    localStorage.setItem('sjp-' + pid + '-data', texte);
    sjProfils._sjBaseConnue(pid, texte);
    return true;
  } catch (e) {
    sjAlerteNonEnregistre(e);
    return false;
  }
}

// Ce qui suit un enregistrement réussi, dans l'ordre d'inscription (le journal des modifications).
const _sjApresEnregistrement = [];
function sjApresEnregistrement(etape) { _sjApresEnregistrement.push(etape); }

// persist() : le seul point d'enregistrement qu'appellent les autres parties de la page ; vrai quand
// la base est écrite, et alors les étapes inscrites suivent.
function persist() {
  if (sjEnregistrerDb() !== true) return false;
  _sjApresEnregistrement.forEach(function (etape) { etape(); });
  return true;
}

// ---- Ouverture d'un profil ----

// pfLoadData(baseDechiffree) : charge DB et CNT du profil ouvert, puis les étapes inscrites ; lève
// quand la base stockée est chiffrée et qu'aucune base déchiffrée n'est donnée.
function pfLoadData(dbDechiffre) {
  const pid = _pfActive;
  const cleBase = 'sjp-' + pid + '-data';
  sjProfils._sjBaseConnue(pid);
  const lu = dbDechiffre !== undefined && dbDechiffre !== null ? dbDechiffre : sjRead(cleBase, _PRELOAD_DB);
  // Jamais une base vide à la place d'une base chiffrée : le prochain enregistrement l'écraserait.
  if (sjEstChiffre(lu)) throw new Error('profil chiffré : code requis');
  const illisible = lu === _PRELOAD_DB && _pfTexteStocke(cleBase);
  DB = _sjBaseComplete(lu);
  CNT = _sjCompteurs(sjRead('sjp-' + pid + '-cnt', _PRELOAD_CNT));
  let ecartees = [];
  try {
    ecartees = sjEchanges._echMettreDeCote(DB);
    const changes = (sjNormalize() || 0) + ecartees.length;
    const renumerotes = sjSyncCounters() || 0;
    if (renumerotes > 0) console.log('[SJ] ' + renumerotes + ' référence(s) en double renumérotée(s)');
    if (changes || renumerotes) sjEnregistrerDb();
    localStorage.setItem('sjp-' + pid + '-cnt', JSON.stringify(CNT));
  } catch (e) {
    console.error('pfLoadData:', e);
  }
  _sjAuChangementDeProfil.forEach(function (etape) { etape(pid); });
  if (illisible) _pfMessage('Base du profil illisible : elle est gardée à part (' + cleBase + '-corrompu)', 'err');
  if (ecartees.length) {
    console.warn('[SJ] valeurs illisibles mises de côté :', ecartees);
    setTimeout(function () {
      toast('Valeur(s) illisible(s) mise(s) de côté (champ « _ecartes » de la fiche) — ' + ecartees.slice(0, 2).join(' · ') +
        (ecartees.length > 2 ? ' · et ' + (ecartees.length - 2) + ' autre(s) fiche(s)' : ''), 'err');
    }, 600);
  }
  try {
    sjMigratePj().catch(function (e) { console.error('sjMigratePj:', e); });
  } catch (e) {
    console.error('sjMigratePj:', e);
  }
}

// Vrai quand la clé tient un texte autre que « null » (une lecture revenue au défaut l'a donc rejeté).
function _pfTexteStocke(cle) {
  try {
    const brut = localStorage.getItem(cle);
    return brut !== null && brut !== 'null';
  } catch (e) {
    return false;
  }
}

// Ce qui suit le chargement de la base d'un profil (son id) ou sa fermeture (null), dans l'ordre
// d'inscription : le journal des modifications y prend celui du profil.
const _sjAuChangementDeProfil = [];
function sjAuChangementDeProfil(etape) { _sjAuChangementDeProfil.push(etape); }

// pfActivate(pid, baseDechiffree) : ouvre un profil ; un profil à code dont la clé n'est pas en
// mémoire ouvre le pavé à la place.
function pfActivate(pid, dbDechiffre) {
  const p = _pfTrouver(pid);
  if (!p) return false;
  if (p.pin && !(sjCle && sjCle.pid === pid)) {
    pinOpen(p);
    return false;
  }
  if (sjCle && sjCle.pid !== pid) sjProfils._sjLacherCle();
  _pfActive = pid;
  try { localStorage.setItem('sj-last-pf', pid); } catch (e) { console.warn('sj-last-pf :', e); }
  try {
    pfLoadData(dbDechiffre);
  } catch (e) {
    console.error(e);
    _pfFermer();
    pfShowScreen();
    _pfMessage('Ce profil est chiffré : entrez son code', 'err');
    return false;
  }
  const ecran = _pfEl('profile-screen');
  if (ecran) ecran.classList.remove('visible');
  const bandeau = _pfEl('notif-banner');
  if (bandeau) bandeau.classList.remove('show');
  pfUpdateSidebar();
  setTimeout(function () { _pfApresOuverture(pid); }, 50);
  return true;
}

// Plus de profil ouvert : ni clé, ni base (rien ne sera enregistré jusqu'au prochain).
function _pfFermer() {
  _pfActive = null;
  sjProfils._sjLacherCle();
  DB = _sjBaseComplete(_PRELOAD_DB);
  CNT = _sjCompteurs(_PRELOAD_CNT);
  _sjAuChangementDeProfil.forEach(function (etape) { etape(null); });
  pfUpdateSidebar();
}

function _pfEtape(nom, f) {
  try { f(); } catch (e) { console.error('pfActivate ' + nom + ':', e); }
}

// Les étapes qui suivent l'ouverture, chacune à l'abri des autres.
function _pfApresOuverture(pid) {
  if (_pfActive !== pid) return;
  _pfEtape('renderDash', function () { renderDash(); });
  _pfEtape('renderSoc', function () { renderSoc(); });
  _pfEtape('renderCtr', function () { renderCtr(); });
  _pfEtape('renderLit', function () { renderLit(); });
  _pfEtape('renderCons', function () { renderCons(); });
  _pfEtape('checkNotifs', function () {
    const cle = 'sjp-' + pid + '-alertes-vues';
    const aujourdhui = sjIso(new Date());
    if (localStorage.getItem(cle) === aujourdhui) return;
    checkNotifs();
    localStorage.setItem(cle, aujourdhui);
  });
  _pfEtape('sjRecevoirQuantieme', function () { sjRecevoirQuantieme(); });
  _pfEtape('sjOuvrirAncre', function () { sjOuvrirAncre(); });
}

// ---- Reprise de la version à profil unique ----

function _pfHeritage() {
  let brut = null;
  try { brut = localStorage.getItem('sj1'); } catch (e) { return false; }
  return brut !== null && brut !== 'null' && brut !== _PF_BASE_VIDE;
}

// pfMigrate(pid) : copie les clés de l'ancienne version vers le profil, puis les retire ; vrai quand il
// y avait quelque chose à reprendre. Une copie refusée ne retire rien.
function pfMigrate(pid) {
  if (!_pfHeritage()) return false;
  const copiees = [];
  try {
    _PF_HERITAGE.forEach(function (paire) {
      const v = localStorage.getItem(paire[0]);
      if (v === null) return;
      const cible = 'sjp-' + pid + '-' + paire[1];
      localStorage.setItem(cible, v);
      copiees.push(cible);
    });
  } catch (e) {
    copiees.forEach(function (k) { try { localStorage.removeItem(k); } catch (e2) { /* déjà absente */ } });
    sjAlerteNonEnregistre(e);
    return false;
  }
  _PF_HERITAGE.forEach(function (paire) {
    try { localStorage.removeItem(paire[0]); } catch (e) { console.warn('pfMigrate :', paire[0], e); }
  });
  return true;
}

// pfInit() : le choix du profil au démarrage (une fois, au document prêt).
function pfInit() {
  _pfBrancherBouton();
  let liste = pfAll();
  if (!liste.length && _pfListeIllisible) {
    const retrouves = _pfRetrouver();
    liste = retrouves.liste;
    if (liste.length) {
      try { pfSave(liste); } catch (e) { sjAlerteNonEnregistre(e); }
    }
    _pfPrevenir('La liste des profils était illisible : son texte est gardé à part, sous la clé « sj-profiles-corrompu ».\n\n' +
      (liste.length ? liste.length + ' profil(s) retrouvé(s) d\'après leurs données, sous un nom d\'attente à corriger. ' : '') +
      (retrouves.chiffres ? retrouves.chiffres + ' profil(s) protégé(s) par un code ne peuvent être retrouvés ainsi : restaurez une sauvegarde. ' : '') +
      (liste.length ? '' : 'Un profil neuf est créé ; vos anciennes données restent stockées.'));
  }
  if (!liste.length) {
    const heritage = _pfHeritage();
    const p = { id: _pfNouvelId([]), name: heritage ? 'Mon profil' : 'Profil 1', role: 'Juriste', color: PF_COLORS[0], pin: '' };
    try { pfSave([p]); } catch (e) { sjAlerteNonEnregistre(e); }
    if (heritage) pfMigrate(p.id);
    liste = [p];
  }
  if (liste.length === 1 && !liste[0].pin) pfActivate(liste[0].id);
  else pfShowScreen();
}

function _pfNouvelId(liste) {
  let n = Date.now();
  const pris = function (id) { return liste.some(function (p) { return p.id === id; }); };
  while (pris('p' + n)) n++;
  return 'p' + n;
}

let _pfBoutonBranche = false;
// Le bouton de profil du menu : un clic montre l'écran, un clic droit ouvre le formulaire du profil
// ouvert.
function _pfBrancherBouton() {
  const b = _pfEl('sb-pf-btn');
  if (!b || _pfBoutonBranche) return;
  _pfBoutonBranche = true;
  b.addEventListener('click', function () { pfShowScreen(); });
  b.addEventListener('contextmenu', function (e) {
    e.preventDefault();
    const p = _pfActive ? _pfTrouver(_pfActive) : null;
    if (p) pfModalOpen(p);
  });
}

// ---- Écran des profils ----

function pfShowScreen() {
  pfRenderScreen();
  const ecran = _pfEl('profile-screen');
  if (ecran) ecran.classList.add('visible');
}

function pfRenderScreen() {
  const grille = _pfEl('pf-grid');
  if (!grille) return;
  const liste = pfAll();
  const cartes = liste.map(function (p, i) {
    return html`<div class="pf-card" role="button" tabindex="0" data-pf="${i}">${
      liste.length >= 2 ? html`<button type="button" class="pf-del" data-pf-del="${i}" title="Supprimer ce profil" aria-label="Supprimer ce profil">×</button>` : ''}${
      p.pin ? html`<span class="pf-lock" title="Protégé par un code">\uD83D\uDD12</span>` : ''}<div class="pf-av" style="background:${
      _pfCouleur(p)}">${pfInitials(p.name)}</div><div class="pf-name">${p.name}</div><div class="pf-role">${p.role || ''}</div></div>`;
  });
  if (liste.length < PF_MAX) {
    cartes.push(html`<div class="pf-card pf-card-add" id="pf-add" role="button" tabindex="0"><div class="pf-av pf-av-add">+</div><div class="pf-name">Nouveau</div></div>`);
  }
  grille.innerHTML = html`${cartes}`;
}

// Un choix sur l'écran : le code est redemandé pour un profil protégé, même déjà ouvert.
function _pfChoisir(p) {
  if (p.pin) { pinOpen(p); return; }
  sjProfils._sjApresEcritures(function () { pfActivate(p.id); });
}

function pfUpdateSidebar() {
  const p = _pfActive ? _pfTrouver(_pfActive) : null;
  const av = _pfEl('sbp-av');
  const nom = _pfEl('sbp-name');
  if (av) {
    av.textContent = p ? pfInitials(p.name) || '?' : '?';
    av.style.background = p ? _pfCouleur(p) : '';
  }
  if (nom) nom.textContent = p ? p.name : 'Profil';
}

// ---- Formulaire ----

function pfModalOpen(p) {
  _pfEdition = p ? p.id : null;
  const titre = _pfEl('pf-m-title');
  if (titre) titre.textContent = p ? 'Modifier le profil' : 'Nouveau profil';
  const nom = _pfEl('pf-m-name');
  if (nom) { nom.value = p ? p.name || '' : ''; nom.style.borderColor = ''; }
  const role = _pfEl('pf-m-role');
  if (role) role.value = p ? p.role || '' : '';
  _pfCouleurChoisie = p ? _pfCouleur(p) : PF_COLORS[Math.floor(Math.random() * PF_COLORS.length)];
  _pfDessinerCouleurs();
  _pfPreparerCode(p);
  const btns = _pfEl('pf-m-btns');
  if (btns) {
    btns.innerHTML = p
      ? '<button type="button" class="pf-btn-del" data-pf-action="supprimer">Supprimer</button>' +
        '<button type="button" class="pf-btn-no" data-pf-action="annuler">Annuler</button>' +
        '<button type="button" class="pf-btn-ok" id="pf-m-ok" data-pf-action="enregistrer">Enregistrer</button>'
      : '<button type="button" class="pf-btn-no" data-pf-action="annuler">Annuler</button>' +
        '<button type="button" class="pf-btn-ok" id="pf-m-ok" data-pf-action="enregistrer">Créer</button>';
  }
  const fond = _pfEl('pf-modal-bg');
  if (fond) fond.classList.add('open');
  // Le nom prend le focus, sauf si un autre champ du formulaire l'a déjà.
  setTimeout(function () {
    const actif = document.activeElement;
    if (fond && actif && actif !== fond && fond.contains(actif)) return;
    const n = _pfEl('pf-m-name');
    if (n) n.focus();
  }, 100);
}

function _pfDessinerCouleurs() {
  const zone = _pfEl('pf-m-colors');
  if (!zone) return;
  zone.innerHTML = html`${PF_COLORS.map(function (c) {
    return html`<button type="button" class="pf-col${c === _pfCouleurChoisie ? ' sel' : ''}" data-pf-col="${c}" style="background:${
      c}" aria-label="Couleur ${c}" aria-pressed="${c === _pfCouleurChoisie}"></button>`;
  })}`;
}

// Le champ du code, sa note et la case de retrait selon le profil.
function _pfPreparerCode(p) {
  const champ = _pfEl('pf-m-pin');
  const note = _pfEl('pf-m-pin-note');
  const caseRetrait = _pfEl('pf-m-nopin');
  const etiquette = _pfEl('pf-m-nopin-l');
  const protege = !!(p && p.pin);
  const ferme = !!(p && p.chiffre && !(sjCle && sjCle.pid === p.id));
  if (champ) {
    champ.value = '';
    champ.style.borderColor = '';
    champ.placeholder = protege ? 'Laisser vide = garder le code actuel' : 'Laisser vide = pas de code';
    champ.disabled = ferme;
  }
  if (caseRetrait) { caseRetrait.checked = false; caseRetrait.disabled = ferme; }
  if (etiquette) etiquette.style.display = protege ? '' : 'none';
  if (note) {
    note.classList.remove('err');
    note.textContent = ferme
      ? 'Ouvrez ce profil avec son code pour pouvoir changer ou retirer le code.'
      : '4 à 8 chiffres. Les données du profil sont alors chiffrées sur cet appareil (6 chiffres ou plus recommandés).';
  }
}

function pfModalClose() {
  const fond = _pfEl('pf-modal-bg');
  if (fond) fond.classList.remove('open');
  _pfEdition = null;
}

function _pfErreurCode(texte) {
  const champ = _pfEl('pf-m-pin');
  if (champ) champ.style.borderColor = 'var(--danger)';
  const note = _pfEl('pf-m-pin-note');
  if (note) { note.textContent = texte; note.classList.add('err'); }
  _pfMessage(texte, 'err');
}

// pfModalSave() : enregistre le formulaire ; rend la promesse du changement de code quand il y en a
// un, sinon rien.
function pfModalSave() {
  const champNom = _pfEl('pf-m-name');
  const nom = champNom ? String(champNom.value).trim().slice(0, 30) : '';
  if (!nom) {
    if (champNom) champNom.style.borderColor = 'var(--danger)';
    return;
  }
  const champRole = _pfEl('pf-m-role');
  const role = champRole ? String(champRole.value).trim().slice(0, 40) : '';
  const champCode = _pfEl('pf-m-pin');
  const code = champCode && !champCode.disabled ? String(champCode.value).trim() : '';
  const caseRetrait = _pfEl('pf-m-nopin');
  const etiquette = _pfEl('pf-m-nopin-l');
  const retirer = !!(caseRetrait && caseRetrait.checked && !caseRetrait.disabled && !(etiquette && etiquette.style.display === 'none'));
  const demande = retirer ? 'retirer' : code ? 'code' : null;
  if (demande === 'code' && !/^\d{4,8}$/.test(code)) {
    _pfErreurCode('Le code doit compter 4 à 8 chiffres');
    return;
  }
  if (demande && !sjCryptoDispo()) {
    _pfErreurCode('Chiffrement indisponible dans ce contexte (ouvrez l\'appli en https ou en local)');
    return;
  }
  const liste = pfAll();
  const couleur = PF_COLORS.indexOf(_pfCouleurChoisie) >= 0 ? _pfCouleurChoisie : PF_COLORS[0];
  let p = null;
  if (_pfEdition) {
    for (let i = 0; i < liste.length; i++) if (liste[i].id === _pfEdition) p = liste[i];
    if (!p) { pfModalClose(); pfRenderScreen(); return; }
    p.name = nom;
    p.role = role;
    p.color = couleur;
  } else {
    if (liste.length >= PF_MAX) {
      _pfMessage('Cinq profils au plus : supprimez-en un pour en créer un autre', 'err');
      pfModalClose();
      pfRenderScreen();
      return;
    }
    p = { id: _pfNouvelId(liste), name: nom, role: role, color: couleur, pin: '' };
    liste.push(p);
  }
  try {
    pfSave(liste);
  } catch (e) {
    sjAlerteNonEnregistre(e);
    return;
  }
  if (!demande) {
    pfModalClose();
    pfRenderScreen();
    if (p.id === _pfActive) pfUpdateSidebar();
    return;
  }
  if (p.chiffre && !(sjCle && sjCle.pid === p.id)) {
    _pfMessage('Ouvrez ce profil avec son code pour changer ou retirer le code', 'err');
    pfModalClose();
    pfRenderScreen();
    return;
  }
  // Le code ne reste pas dans la page une fois pris.
  if (champCode) champCode.value = '';
  const ok = _pfEl('pf-m-ok');
  const libelle = ok ? ok.textContent : 'Enregistrer';
  if (ok) { ok.disabled = true; ok.textContent = 'Chiffrement…'; }
  const pid = p.id;
  // Un premier code : les copies de sécurité d'avant gardent la base de ce profil en clair.
  const premierCode = demande === 'code' && !p.chiffre;
  return sjAppliquerPin(pid, demande === 'code' ? code : null, sjCle && sjCle.pid === pid ? sjCle.key : null, pid === _pfActive ? DB : null)
    .then(function (cleNeuve) {
      if (ok) { ok.disabled = false; ok.textContent = libelle; }
      pfModalClose();
      pfRenderScreen();
      if (pid === _pfActive) pfUpdateSidebar();
      const texte = demande === 'retirer' ? 'Code retiré : données déchiffrées' : 'Code enregistré : données du profil chiffrées';
      _pfMessage(texte);
      const services = window.ordalisDonnees;
      if (!premierCode || !services || typeof services.protegerCopiesAnciennes !== 'function') return;
      const entree = pfAll().find(function (x) { return x.id === pid; });
      const transformer = sjProtegerDansCopie(pid, cleNeuve, entree && entree.chiffre);
      return services.protegerCopiesAnciennes(transformer).then(function (bilan) {
        _pfMessage(texte + '. ' + bilan.message);
      }, function (e) {
        console.warn('[SJ] copies de sécurité antérieures :', e);
        _pfMessage(texte + ', mais les copies de sécurité antérieures n’ont pas pu être protégées : ' +
          ((e && e.message) || e), 'err');
      });
    }, function (e) {
      console.error('Changement de code :', e);
      if (ok) { ok.disabled = false; ok.textContent = 'Enregistrer'; }
      _pfMessage('Échec du chiffrement : rien n\'a été modifié', 'err');
    });
}

// ---- Suppression ----

function pfDeleteFromScreen(p) {
  if (!p) return;
  if (pfAll().length <= 1) {
    _pfMessage('Impossible de supprimer le dernier profil', 'err');
    return;
  }
  if (p.pin) {
    pinOpen(p, function () { _pfConfirmerSuppression(p); });
    return;
  }
  _pfConfirmerSuppression(p);
}

function _pfConfirmerSuppression(p) {
  if (confirm('Supprimer le profil "' + p.name + '" et toutes ses données ?')) pfExecuteDelete(p);
  else pfRenderScreen();
}

// pfExecuteDelete(profil) : retire le profil de la liste, puis chaque clé sjp-<id>-.
function pfExecuteDelete(p) {
  const liste = pfAll().filter(function (x) { return x.id !== p.id; });
  try {
    pfSave(liste);
  } catch (e) {
    sjAlerteNonEnregistre(e);
    return;
  }
  // Une écriture encore en file pour ce profil trouvera son entrée absente et n'écrira rien.
  sjProfils._sjOublierCle(p.id);
  const prefixe = 'sjp-' + p.id + '-';
  const cles = [];
  for (let i = 0; i < localStorage.length; i++) {
    const k = localStorage.key(i);
    if (typeof k === 'string' && k.indexOf(prefixe) === 0) cles.push(k);
  }
  cles.forEach(function (k) {
    try { localStorage.removeItem(k); } catch (e) { console.warn('pfExecuteDelete :', k, e); }
  });
  if (_pfActive === p.id) {
    _pfFermer();
    pfShowScreen();
  } else {
    pfRenderScreen();
  }
  _pfMessage('Profil "' + p.name + '" supprimé');
}

// Le bouton « Supprimer » du formulaire.
function pfDelete() {
  const p = _pfEdition ? _pfTrouver(_pfEdition) : null;
  pfModalClose();
  if (p) pfDeleteFromScreen(p);
}

// ---- Clics de l'écran et du formulaire ----

function _pfClic(e) {
  const cible = e.target;
  if (!cible || typeof cible.closest !== 'function') return;
  const del = cible.closest('[data-pf-del]');
  if (del) {
    e.stopPropagation();
    pfDeleteFromScreen(pfAll()[Number(del.getAttribute('data-pf-del'))]);
    return;
  }
  if (cible.closest('#pf-add')) { pfModalOpen(null); return; }
  const carte = cible.closest('[data-pf]');
  if (carte) {
    const p = pfAll()[Number(carte.getAttribute('data-pf'))];
    if (p) _pfChoisir(p);
    return;
  }
  const col = cible.closest('[data-pf-col]');
  if (col) {
    _pfCouleurChoisie = col.getAttribute('data-pf-col');
    _pfDessinerCouleurs();
    return;
  }
  const action = cible.closest('[data-pf-action]');
  if (action) {
    const a = action.getAttribute('data-pf-action');
    if (a === 'annuler') pfModalClose();
    else if (a === 'enregistrer') pfModalSave();
    else if (a === 'supprimer') pfDelete();
  }
}

sjAuDemarrage(function () {
  document.addEventListener('click', _pfClic);
  // Une carte de l'écran se choisit aussi au clavier.
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    const t = e.target;
    if (!t || typeof t.matches !== 'function' || !t.matches('.pf-card')) return;
    e.preventDefault();
    _pfClic({ target: t, stopPropagation: function () {} });
  });
});

Object.assign(sjProfils, { _pfEl, _pfFermer, _pfMessage, _pfTrouver });
