// Registres : règles communes aux listes (dernier jour pour dénoncer, montants, recherche dans une fiche).
// Publie : sjDenonciation (sjRegistres : les outils _reg… que se partagent les pages
// des registres, remplis par chacun de leurs fragments).
// Attend : sjIso, sjRegistres.
'use strict';

// Le dernier jour pour donner préavis, "AAAA-MM-JJ", ou null : sans date de fin ou sans préavis
// (lu comme un entier) au-dessus de 0, rien. En mois, un jour qui n'existe pas est ramené au dernier
// jour du mois (31 mai moins 3 mois → 28 février, 29 une année bissextile), jamais reporté au mois
// suivant.
function sjDenonciation(c) {
  if (!c || !c.fin) return null;
  const p = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(c.fin));
  if (!p) return null;
  const n = parseInt(c.preavis, 10);
  if (!(n > 0)) return null;
  let d;
  if (c.preavis_unite === 'mois') {
    // Le même quantième n mois plus tôt, ramené au dernier jour d'un mois plus court : un jour
    // reporté au mois suivant (31 mai - 3 mois → 3 mars) ferait dénoncer trop tard.
    const dernier = new Date(+p[1], +p[2] - 1 - n + 1, 0, 12, 0, 0).getDate();
    d = new Date(+p[1], +p[2] - 1 - n, Math.min(+p[3], dernier), 12, 0, 0);
  } else {
    d = new Date(+p[1], +p[2] - 1, +p[3] - n, 12, 0, 0);
  }
  return sjIso(d);
}

// Texte d'une fiche pour la recherche des listes : son JSON en minuscules (noms de champs compris).
function _regContient(r, q) {
  if (!q) return true;
  return JSON.stringify(r).toLowerCase().indexOf(String(q).toLowerCase()) !== -1;
}

// Vrai quand la fiche porte toutes les étiquettes choisies.
function _regATags(r, choisies) {
  if (!choisies || !choisies.length) return true;
  const t = Array.isArray(r.tags) ? r.tags : [];
  return choisies.every(function (x) { return t.indexOf(x) !== -1; });
}

// Les étiquettes distinctes d'un registre, dans l'ordre de première apparition.
function _regTagsDistincts(liste) {
  const vus = [];
  (liste || []).forEach(function (r) {
    (r && Array.isArray(r.tags) ? r.tags : []).forEach(function (t) { if (vus.indexOf(t) === -1) vus.push(t); });
  });
  return vus;
}

// Un nombre de lignes groupé par milliers (espace insécable) : « 1 250 ».
function _regGrouper(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u00a0'); }

// Pose dans `zone` les entrées `montres` ({ r, i } → `rendu`) suivies de `plus` (« Afficher … de
// plus », ou rien). Juste après un clic sur ce bouton (`etat.ajout`), quand les entrées déjà posées
// (`etat.dessinees`) commencent la liste, seules les nouvelles s'ajoutent à la place de l'ancien
// bouton (`selPlus`) : tout redessiner coûtait plus à chaque clic. Rend vrai dans ce cas.
function _regPoserSuite(zone, etat, montres, rendu, plus, selPlus) {
  const avant = etat.dessinees, ajout = etat.ajout;
  etat.dessinees = montres;
  etat.ajout = false;
  const prolonge = ajout && avant && avant.length < montres.length &&
    avant.every(function (x, k) { return x.r === montres[k].r && x.i === montres[k].i; });
  if (!prolonge) {
    zone.innerHTML = html`${montres.map(rendu)}${plus}`;
    return false;
  }
  const ancien = zone.querySelector(selPlus);
  if (ancien) ancien.remove();
  zone.insertAdjacentHTML('beforeend', html`${montres.slice(avant.length).map(rendu)}${plus}`);
  return true;
}

// Un long registre (`reg`, ses lignes nommées `nom` : « litiges ») ne dessine d'abord que ses `pas`
// premières lignes, la suite à la demande ; tri, filtres et recherche portent sur tout le registre.
// D'autres critères, ou la page qu'on rouvre, font repartir des premières lignes (des centaines de
// lignes redessinées bloquaient la page à chaque retour) ; la fiche `garder` (celle qu'on vient
// d'enregistrer sous les yeux) reste dessinée, même loin dans le registre.
function _regSuite(reg, nom, pas) {
  const s = { max: pas, criteres: '', garder: null, dessinees: null, ajout: false };
  // Les lignes à dessiner de `liste` ({ r, i }) pour ces critères (un texte), dans le corps `corps`.
  s.montres = function (liste, criteres, corps) {
    const page = corps && corps.closest ? corps.closest('.page') : null;
    const vue = !page || page.classList.contains('active');
    if (criteres !== s.criteres || !vue || (corps && corps.querySelector('.skel'))) { s.criteres = criteres; s.max = pas; }
    if (s.garder && vue) {
      for (let k = 0; k < liste.length; k++) if (liste[k].r === s.garder) { s.max = Math.max(s.max, k + 1); break; }
    }
    s.garder = null;
    return liste.slice(0, s.max);
  };
  // La ligne « Afficher … de plus » sous les `montres` lignes d'un total, ou rien.
  s.lignePlus = function (montres, total) {
    const reste = total - montres;
    return reste > 0 ? html`<tr class="reg-plus"><td colspan="9">
<button type="button" class="btn btn-sm btn-o" data-plus="${reg}">Afficher ${_regGrouper(Math.min(pas, reste))} ${nom} de plus</button>
<span class="aide-champ">${_regGrouper(montres)} sur ${_regGrouper(total)} affichés</span></td></tr>` : '';
  };
  // Dessine `montres` sur `total` lignes dans `corps` (`ligne` : { r, i } → une ligne ; `vide` : le
  // registre sans ligne). Les lignes d'une suite ajoutée au bout sont marquées data-suite : le
  // tableau garde ses largeurs et ne remet en page que sa fin.
  s.poser = function (corps, montres, total, ligne, vide) {
    if (!total) {
      s.dessinees = montres;
      s.ajout = false;
      corps.removeAttribute('data-suite');
      corps.innerHTML = html`${vide}`;
      return;
    }
    corps.toggleAttribute('data-suite', _regPoserSuite(corps, s, montres, ligne, s.lignePlus(montres.length, total), 'tr.reg-plus'));
  };
  // Le bouton : `dessiner` redessine le registre ; le focus va à la première ligne nouvelle, sous la
  // dernière déjà vue.
  s.brancher = function (dessiner) {
    const corps = document.getElementById('list-' + reg);
    if (corps) corps.addEventListener('click', function (e) {
      const b = e.target && e.target.closest ? e.target.closest('[data-plus="' + reg + '"]') : null;
      if (!b) return;
      s.max += pas;
      s.ajout = true;
      dessiner();
      const premiere = corps.querySelectorAll('tr[data-reg="' + reg + '"]')[s.max - pas];
      if (premiere) { premiere.setAttribute('tabindex', '-1'); premiere.focus({ preventScroll: true }); }
    });
  };
  return s;
}

Object.assign(sjRegistres,
  { _regATags, _regContient, _regPoserSuite, _regSuite, _regTagsDistincts });
