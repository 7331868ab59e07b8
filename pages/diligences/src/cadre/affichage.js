// Services d'affichage partagés par toute la page : message bref, fenêtres modales, lignes d'attente
// des tableaux (l'échappement et les dates lisibles sont dans formats).
// sjCadre : aides du cadre partagées entre ses fragments.
// Publie : toast, sjApresMessage, openM, closeM, skeletonTable, sjActions.
// Range _sjFermerFenetreDuDessus, _sjRedessinerRegistres et _sjToutLiberer dans sjCadre.
// Attend : renderCons, renderCtr, renderDash, renderLit, renderSoc, sjAuDemarrage, sjCadre.
'use strict';

let _sjToastMinuterie = null;

// Balisage admis dans un message qui porte une icône : le dessin et quelques mises en forme, sans
// attribut actif. Un message peut contenir une référence venue d'ailleurs (un lien profond) : rien
// d'exécutable ne doit en sortir.
const _SJ_TOAST_ELEMENTS = /^(svg|g|path|circle|rect|line|polyline|polygon|ellipse|b|strong|i|em|span|br)$/i;
function _sjToastNettoyer(noeud) {
  const enfants = Array.prototype.slice.call(noeud.childNodes);
  for (let i = 0; i < enfants.length; i++) {
    const n = enfants[i];
    if (n.nodeType === 3) continue;
    if (n.nodeType !== 1 || !_SJ_TOAST_ELEMENTS.test(n.localName || n.nodeName)) {
      if (n.nodeType === 1) noeud.replaceChild(document.createTextNode(n.textContent || ''), n);
      else noeud.removeChild(n);
      continue;
    }
    Array.prototype.slice.call(n.attributes).forEach(function (a) {
      const nom = a.name.toLowerCase();
      if (nom.indexOf('on') === 0 || nom === 'href' || nom === 'xlink:href' || nom === 'src' || nom === 'style') n.removeAttribute(a.name);
    });
    _sjToastNettoyer(n);
  }
}

// Ce qui suit chaque message, dans l'ordre d'inscription (la ligne du journal) ; une étape qui échoue
// n'empêche ni le message ni les suivantes.
const _sjApresMessage = [];
function sjApresMessage(etape) { _sjApresMessage.push(etape); }

// Un message bref de 3 s dans la bande #toast ; type 'ok' (défaut) ou 'err'.
function toast(msg, type) {
  _sjMontrerMessage(msg, type);
  _sjApresMessage.forEach(function (etape) {
    try { etape(msg, type); } catch (e) { console.warn('[SJ] après le message :', e); }
  });
}

function _sjMontrerMessage(msg, type) {
  const t = document.getElementById('toast');
  if (!t) return;
  const texte = msg === undefined || msg === null ? '' : String(msg);
  // Le message à icône est lu dans un document à part, inerte (rien n'y charge ni ne s'y exécute),
  // nettoyé, puis ses nœuds seuls passent dans la page.
  if (texte.indexOf('<svg') !== -1 && typeof DOMParser === 'function') {
    const corps = new DOMParser().parseFromString('<body>' + texte, 'text/html').body;
    _sjToastNettoyer(corps);
    t.textContent = '';
    while (corps.firstChild) t.appendChild(document.adoptNode(corps.firstChild));
  } else {
    t.textContent = texte;
  }
  t.className = 'show ' + (type || 'ok');
  clearTimeout(_sjToastMinuterie);
  _sjToastMinuterie = setTimeout(function () { t.className = ''; }, 3000);
}

// Fenêtres ouvertes, de la plus ancienne à la plus récente, chacune avec l'élément qui avait le
// focus à son ouverture. Seule la dernière reste active : les autres sont rendues inertes avec le
// reste de la page.
let _sjFenetres = [];
let _sjInertes = [];   // ce que openM a rendu inerte (et seulement cela)

function _sjLibererInertes() {
  _sjInertes.forEach(function (el) { el.inert = false; el.removeAttribute('inert'); });
  _sjInertes = [];
}

function _sjRendreInerte(el) {
  if (!el || el.nodeType !== 1 || el.tagName === 'SCRIPT' || el.inert || el.hasAttribute('inert')) return;
  el.inert = true;
  el.setAttribute('inert', '');
  _sjInertes.push(el);
}

// Tout sauf le fond `bg` et ses ancêtres devient inerte : les autres enfants du corps, puis les
// frères de chaque ancêtre jusqu'au fond lui-même.
function _sjIsoler(bg) {
  _sjLibererInertes();
  if (!bg || !document.body) return;
  const chaine = [];
  for (let n = bg; n && n !== document.body; n = n.parentElement) chaine.push(n);
  if (chaine[chaine.length - 1] && chaine[chaine.length - 1].parentElement !== document.body) return;
  let parent = document.body;
  for (let i = chaine.length - 1; i >= 0; i--) {
    const garde = chaine[i];
    Array.prototype.forEach.call(parent.children, function (c) { if (c !== garde) _sjRendreInerte(c); });
    parent = garde;
  }
}

function openM(id) {
  const bg = document.getElementById(id);
  if (!bg) return;
  const modal = bg.querySelector('.modal');
  if (modal) {
    modal.setAttribute('role', 'dialog');
    modal.setAttribute('aria-modal', 'true');
    const titre = modal.querySelector('h3');
    if (titre) {
      if (!titre.id) titre.id = id + '-titre';
      modal.setAttribute('aria-labelledby', titre.id);
    }
  }
  _sjFenetres = _sjFenetres.filter(function (f) { return f.id !== id; });
  _sjFenetres.push({ id: id, focus: document.activeElement });
  bg.removeAttribute('data-modifiee');
  bg.classList.add('open');
  _sjIsoler(bg);
  // Le premier champ prend le focus un instant plus tard, sauf si l'utilisateur en a déjà choisi un
  // dans la fenêtre : ce qu'il tape ne doit pas changer de champ en chemin.
  setTimeout(function () {
    if (!bg.classList.contains('open')) return;
    const actif = document.activeElement;
    if (actif && actif !== bg && bg.contains(actif)) return;
    const champ = (modal || bg).querySelector('input:not([type="hidden"]):not([disabled]), select, textarea');
    if (champ) { try { champ.focus(); } catch (e) { /* champ caché : rien */ } }
  }, 30);
}

function closeM(id) {
  const bg = document.getElementById(id);
  if (bg) bg.classList.remove('open');
  let entree = null;
  _sjFenetres = _sjFenetres.filter(function (f) { if (f.id === id) { entree = f; return false; } return true; });
  // Les fenêtres qu'on a fermées sans closeM (retrait direct de la classe) ne comptent plus.
  _sjFenetres = _sjFenetres.filter(function (f) { const e = document.getElementById(f.id); return e && e.classList.contains('open'); });
  const encore = document.querySelector('.modal-bg.open');
  if (!encore) {
    _sjFenetres = [];
    _sjLibererInertes();
  } else {
    const dessus = _sjFenetres.length ? document.getElementById(_sjFenetres[_sjFenetres.length - 1].id) : encore;
    _sjIsoler(dessus);
  }
  if (entree && entree.focus && entree.focus !== document.body && document.contains(entree.focus) && typeof entree.focus.focus === 'function') {
    try { entree.focus.focus(); } catch (e) { /* élément devenu inerte */ }
  }
}

// Le fond de la fenêtre ouverte la plus haute (la dernière ouverte), ou null.
function _sjFenetreDuDessus() {
  for (let k = _sjFenetres.length - 1; k >= 0; k--) {
    const e = document.getElementById(_sjFenetres[k].id);
    if (e && e.classList.contains('open')) return e;
  }
  const ouvertes = document.querySelectorAll('.modal-bg.open');
  return ouvertes.length ? ouvertes[ouvertes.length - 1] : null;
}

// Échap : ferme la fenêtre du dessus par son propre bouton « Annuler » ou « Fermer » (chacune y range
// ce qu'elle doit), ou à défaut comme un clic sur son fond. Une fenêtre où l'on a tapé ou choisi
// quelque chose demande d'abord si l'on abandonne. Vrai quand une fenêtre était ouverte.
function _sjFermerFenetreDuDessus() {
  const bg = _sjFenetreDuDessus();
  if (!bg) return false;
  if (bg.hasAttribute('data-modifiee') && !confirm('Fermer sans enregistrer ? Ce que vous avez saisi sera perdu.')) return true;
  const boutons = Array.prototype.filter.call(bg.querySelectorAll('button'), function (b) {
    return /^(✕\s*)?(Annuler|Fermer)$/.test(b.textContent.trim()) && b.getClientRects().length > 0;
  });
  if (boutons.length) boutons[boutons.length - 1].click();
  if (bg.classList.contains('open')) closeM(bg.id);
  return true;
}

// Après une fermeture forcée de toutes les fenêtres (au chargement) : plus rien d'inerte.
function _sjToutLiberer() {
  _sjFenetres = [];
  _sjLibererInertes();
  Array.prototype.forEach.call(document.querySelectorAll('[inert]'), function (el) { el.inert = false; el.removeAttribute('inert'); });
}

// Quatre lignes d'attente dans le corps de tableau `tbodyId`, le temps que la liste se dessine.
function skeletonTable(tbodyId, cols) {
  const corps = document.getElementById(tbodyId);
  if (!corps) return;
  const lignes = [];
  for (let r = 0; r < 4; r++) {
    const cellules = [];
    for (let c = 0; c < cols; c++) cellules.push(html`<td><div class="skel skel-line" style="width:${40 + Math.floor(Math.random() * 50)}%"></div></td>`);
    lignes.push(html`<tr>${cellules}</tr>`);
  }
  corps.innerHTML = html`${lignes}`;
}

// Un clic sur le fond d'une fenêtre (pas sur son contenu) la ferme ; les boutons « Annuler » des
// quatre registres ferment la leur.
const _SJ_ANNULER = { 'btn-soc-cancel': 'm-soc', 'btn-ctr-cancel': 'm-ctr', 'btn-lit-cancel': 'm-lit', 'btn-cons-cancel': 'm-cons' };
sjAuDemarrage(function () {
  document.addEventListener('click', function (e) {
    const cible = e.target;
    if (!cible || cible.nodeType !== 1) return;
    if (cible.classList.contains('modal-bg') && cible.id) { closeM(cible.id); return; }
    const bouton = cible.closest && cible.closest('button[id]');
    if (bouton && _SJ_ANNULER[bouton.id]) closeM(_SJ_ANNULER[bouton.id]);
  });
  // Ce que l'utilisateur tape ou choisit dans une fenêtre ouverte la marque modifiée jusqu'à sa
  // prochaine ouverture (les champs remplis par la page ne déclenchent pas ces événements).
  const marquer = function (e) {
    const bg = e.target && e.target.closest ? e.target.closest('.modal-bg.open') : null;
    if (bg) bg.setAttribute('data-modifiee', '');
  };
  document.addEventListener('input', marquer, true);
  document.addEventListener('change', marquer, true);
});

// ---- Actions du balisage ----
// Le balisage ne nomme aucune fonction de la page : un bouton porte data-action="nom" (et data-arg
// au besoin), un champ data-action-saisie (à chaque saisie), data-action-choix (au changement) ou
// data-action-entree (touche Entrée), un fond de fenêtre data-action-fond (clic sur le fond seul).
// Chaque fragment inscrit ses actions par sjActions({ nom: (arg, evenement, element) => … }) ; un
// écouteur du document par genre d'événement les appelle.
const _sjActions = new Map();
function sjActions(table) {
  for (const nom of Object.keys(table)) {
    if (_sjActions.has(nom)) throw new Error('Action inscrite deux fois : ' + nom);
    _sjActions.set(nom, table[nom]);
  }
}

function _sjAgir(el, attribut, e) {
  const nom = el.getAttribute(attribut);
  const action = _sjActions.get(nom);
  if (typeof action !== 'function') { console.warn('Action inconnue : ' + nom); return; }
  action(el.getAttribute('data-arg'), e, el);
}

function _sjPorteur(e, attribut) {
  const t = e.target;
  return t && t.nodeType === 1 && t.closest ? t.closest('[' + attribut + ']') : null;
}

sjAuDemarrage(function () {
  document.addEventListener('click', function (e) {
    const t = e.target;
    if (t && t.nodeType === 1 && t.hasAttribute('data-action-fond')) { _sjAgir(t, 'data-action-fond', e); return; }
    // Les entrées du menu latéral (data-action="rapport") ont leurs propres écouteurs, clavier compris.
    const el = _sjPorteur(e, 'data-action');
    if (!el || el.closest('#nav')) return;
    if (el.tagName === 'A') e.preventDefault();
    _sjAgir(el, 'data-action', e);
  });
  document.addEventListener('input', function (e) {
    const el = _sjPorteur(e, 'data-action-saisie');
    if (el) _sjAgir(el, 'data-action-saisie', e);
  });
  document.addEventListener('change', function (e) {
    const el = _sjPorteur(e, 'data-action-choix');
    if (el) _sjAgir(el, 'data-action-choix', e);
  });
  document.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter') return;
    const el = _sjPorteur(e, 'data-action-entree');
    if (!el) return;
    e.preventDefault();
    _sjAgir(el, 'data-action-entree', e);
  });
});

sjActions({
  fermer: (id) => closeM(id),
  imprimer: () => window.print(),
});

// Après un changement de toute la base (relue, importée, vidée) : le tableau de bord puis les quatre
// registres, ou les registres seuls avec { accueil: false } quand l'accueil n'est pas à l'écran. Un
// dessin qui échoue n'empêche pas les autres.
function _sjRedessinerRegistres(options) {
  const dessins = [renderSoc, renderCtr, renderLit, renderCons];
  if (!options || options.accueil !== false) dessins.unshift(renderDash);
  dessins.forEach(function (dessin) {
    try { dessin(); } catch (e) { console.error('[SJ] ' + dessin.name + ' :', e); }
  });
}

Object.assign(sjCadre, { _sjFermerFenetreDuDessus, _sjRedessinerRegistres, _sjToutLiberer });
