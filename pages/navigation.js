// navigation.js — la navigation commune : lien vers l'accueil, menu des outils, bouton de recherche
// (dans chaque [data-ordalis-nav]) et onglets de la famille de l'outil courant ([data-ordalis-outils]).
// Ne publie rien, ne lie aucun raccourci clavier. Chargé en defer. Apporte son propre style : les
// pages de la pratique n'ont pas style.css.
(function (global) {
  'use strict';
  const doc = global.document;
  if (!doc) return;

  const FAMILLES = [
    { nom: 'Étudier', outils: [
      { page: 'flashcards.html', nom: 'Zeredo devo', sous: 'Réviser', absent: true },
      { page: 'fiches-arret.html', nom: 'Dovoru d’uraru', sous: 'Fiches d’arrêt', absent: true },
      { page: 'codes.html', nom: 'Codes & articles', sous: 'Vos articles et les codes' },
    ] },
    { nom: 'Pratiquer', outils: [
      { page: 'diligences.html', nom: 'Zezevovovo', sous: 'Dossiers et échéances' },
      { page: 'considerant.html', nom: 'Duzaroduzov', sous: 'Raisonnement', absent: true },
      { page: 'quantieme.html', nom: 'Dodevozez', sous: 'Délais de procédure' },
    ] },
  ];
  // Les outils que cette version n'a pas encore : leur page le dit, le lien le dit avant.
  const ABSENT = 'Pas encore disponible';
  const TAILLES = [[1, '100 %'], [1.15, '115 %'], [1.3, '130 %']];

  const STYLE = `
[data-ordalis-nav]{display:inline-flex;align-items:center;gap:6px;position:relative;font-size:calc(14px*var(--ech,1))}
.qvn-accueil,.qvn-menu,.qvn-chercher{display:inline-flex;align-items:center;gap:6px;min-height:36px;padding:4px 10px;
border-radius:8px;border:1px solid transparent;background:none;color:inherit;font:inherit;text-decoration:none;cursor:pointer}
.qvn-accueil:hover,.qvn-menu:hover,.qvn-chercher:hover,.qvn-menu[aria-expanded="true"]{border-color:currentColor}
.qvn-liste{position:absolute;top:calc(100% + 6px);left:0;z-index:1000;min-width:260px;padding:10px;border-radius:12px;
background:var(--carte,#fff);color:var(--encre,#16161c);border:1px solid var(--filet,#e4e2db);box-shadow:0 12px 40px rgba(0,0,0,.2)}
body.sombre .qvn-liste{background:var(--carte,#181822);color:var(--encre,#eeeef4)}
.qvn-famille+.qvn-famille,.qvn-tailles{margin-top:8px}
.qvn-titre{margin:0 0 4px;font-size:.8em;font-weight:600;text-transform:uppercase;letter-spacing:.04em;opacity:.7}
.qvn-lien{display:flex;flex-direction:column;padding:6px 8px;border-radius:8px;color:inherit;text-decoration:none}
.qvn-lien:hover,.qvn-lien:focus-visible{background:rgba(127,127,127,.14)}
.qvn-lien[aria-current="page"]{font-weight:600}
.qvn-lien small{opacity:.7}
.qvn-tailles div{display:flex;gap:4px}
.qvn-tailles button{flex:1;min-height:32px;padding:2px 6px;border-radius:8px;border:1px solid rgba(127,127,127,.4);background:none;color:inherit;font:inherit;cursor:pointer}
.qvn-tailles button[aria-pressed="true"]{border-color:currentColor;font-weight:600}
[data-ordalis-outils]{display:inline-flex;gap:4px;flex-wrap:wrap}
.qvo-onglet{display:inline-flex;flex-direction:column;padding:4px 12px;border-radius:8px;color:inherit;text-decoration:none;border:1px solid transparent}
.qvo-onglet small{color:var(--qvo-doux,#6a6a74);font-size:.78em}
.qvn-absent,.qvo-absent{font-style:italic}
.qvn-absent span,.qvo-absent span{opacity:.75}
.qvo-onglet:hover{border-color:rgba(127,127,127,.4)}
.qvo-onglet[aria-current="page"]{border-color:currentColor;font-weight:600}
header.barre{position:sticky;top:0;z-index:900}
@media (max-width:1100px){header .qvo-onglet small{display:none}header .qvo-onglet{padding:4px 8px}}
@media (max-width:980px){header:has(.qvo) :is(.qvn-chercher,.qvn-accueil) .qvn-texte{display:none}}
@media (max-width:720px){header [data-ordalis-outils]{display:none}header :is(.qvn-chercher,.qvn-accueil) .qvn-texte{display:none}
header.barre .theme-mot{display:none}header .qvn-liste{position:fixed;top:calc(var(--h-barre,56px) - 4px);left:8px;right:8px;min-width:0}}`;

  function pageCourante() {
    const chemin = (global.location && global.location.pathname) || '';
    const nom = chemin.slice(chemin.lastIndexOf('/') + 1);
    return nom || 'Hub.html';
  }

  function familleDe(page) {
    return FAMILLES.find(f => f.outils.some(o => o.page === page)) || null;
  }

  function el(tag, classe, texte) {
    const n = doc.createElement(tag);
    if (classe) n.className = classe;
    if (texte != null) n.textContent = texte;
    return n;
  }

  function lienOutil(outil, classe, courante) {
    const a = el('a', classe);
    a.href = outil.page;
    a.append(el('span', null, outil.nom), el('small', null, outil.absent ? ABSENT : outil.sous));
    if (outil.absent) {
      a.classList.add(classe === 'qvo-onglet' ? 'qvo-absent' : 'qvn-absent');
      a.title = outil.nom + ' : ' + ABSENT.toLowerCase() + ' dans cette version';
    }
    if (outil.page === courante) a.setAttribute('aria-current', 'page');
    return a;
  }

  function chercher() {
    if (global.OrdalisPalette && typeof global.OrdalisPalette.ouvrir === 'function') global.OrdalisPalette.ouvrir();
    else if (typeof global.openCmd === 'function') global.openCmd();
    else global.location.href = 'Hub.html#recherche-globale';
  }

  function blocTailles(liste) {
    const bloc = el('div', 'qvn-tailles');
    bloc.append(el('p', 'qvn-titre', 'Taille du texte'));
    const rangee = el('div');
    const boutons = TAILLES.map(([valeur, texte]) => {
      const b = el('button', null, texte);
      b.type = 'button';
      b.addEventListener('click', () => {
        global.ordalisTaille(valeur);
        boutons.forEach((x, i) => x.setAttribute('aria-pressed', String(TAILLES[i][0] === global.ORDALIS_TAILLE)));
      });
      b.setAttribute('aria-pressed', String(valeur === global.ORDALIS_TAILLE));
      return b;
    });
    rangee.append(...boutons);
    bloc.append(rangee);
    liste.append(bloc);
  }

  function remplirNav(hote, courante, numero) {
    if (hote.dataset.qvnRempli) return;
    hote.dataset.qvnRempli = '1';
    // Dans la barre latérale de Zezevovovo, le composant porte la classe que sa feuille de style attend.
    if (hote.classList.contains('qvn-sb')) hote.classList.add('sb-nav');
    const accueil = el('a', 'qvn-accueil');
    accueil.href = 'Hub.html';
    accueil.append(el('span', 'qvn-logo', '◆'), el('span', 'qvn-texte', 'Accueil'));
    accueil.firstChild.setAttribute('aria-hidden', 'true');
    accueil.title = 'Accueil';
    if (courante === 'Hub.html') accueil.setAttribute('aria-current', 'page');

    const menu = el('button', 'qvn-menu');
    menu.type = 'button';
    menu.append(el('span', 'qvn-texte', 'Outils'), ' ▾');
    menu.title = 'Changer d’outil';
    menu.setAttribute('aria-haspopup', 'true');
    menu.setAttribute('aria-expanded', 'false');
    const liste = el('div', 'qvn-liste');
    liste.id = 'qvn-liste-' + numero;
    liste.hidden = true;
    menu.setAttribute('aria-controls', liste.id);
    for (const famille of FAMILLES) {
      const bloc = el('div', 'qvn-famille');
      bloc.append(el('p', 'qvn-titre', famille.nom));
      for (const outil of famille.outils) bloc.append(lienOutil(outil, 'qvn-lien', courante));
      liste.append(bloc);
    }
    if (typeof global.ordalisTaille === 'function') blocTailles(liste);

    function fermer(rendreFocus) {
      if (liste.hidden) return;
      liste.hidden = true;
      menu.setAttribute('aria-expanded', 'false');
      if (rendreFocus) menu.focus();
    }
    menu.addEventListener('click', () => {
      const ouvrir = liste.hidden;
      liste.hidden = !ouvrir;
      menu.setAttribute('aria-expanded', String(ouvrir));
      if (ouvrir) { const premier = liste.querySelector('a,button'); if (premier) premier.focus(); }
    });
    // Ouvert, le menu couvre les onglets : il se ferme dès que le focus en sort, et sur Échap.
    hote.addEventListener('keydown', ev => {
      if (ev.key === 'Escape' && !liste.hidden) { ev.stopPropagation(); fermer(true); }
    });
    const dansMenu = n => n === menu || liste.contains(n);
    for (const e of [menu, liste]) {
      e.addEventListener('focusout', ev => { if (ev.relatedTarget && !dansMenu(ev.relatedTarget)) fermer(false); });
    }
    doc.addEventListener('click', ev => { if (!hote.contains(ev.target)) fermer(false); });

    const recherche = el('button', 'qvn-chercher');
    recherche.type = 'button';
    recherche.title = 'Rechercher dans tous les outils (Ctrl K)';
    recherche.setAttribute('aria-label', 'Rechercher dans tous les outils');
    recherche.append('⌕ ', el('span', 'qvn-texte', 'Rechercher'));
    recherche.addEventListener('click', chercher);

    hote.append(accueil, menu, liste, recherche);
  }

  function remplirOutils(hote, courante) {
    if (hote.dataset.qvoRempli) return;
    const famille = familleDe(courante);
    if (!famille) return;
    hote.dataset.qvoRempli = '1';
    const nav = el('nav', 'qvo');
    nav.setAttribute('aria-label', 'Outils : ' + famille.nom);
    for (const outil of famille.outils) nav.append(lienOutil(outil, 'qvo-onglet', courante));
    hote.append(nav);
  }

  // La barre du haut reste visible ; sa hauteur sert aux colonnes collantes (--h-barre).
  function suivreBarre() {
    const barre = doc.querySelector('header.barre');
    if (!barre) return;
    const publier = () => doc.documentElement.style.setProperty('--h-barre', barre.offsetHeight + 'px');
    publier();
    if (typeof global.ResizeObserver === 'function') new global.ResizeObserver(publier).observe(barre);
    else global.addEventListener('resize', publier);
  }

  function demarrer() {
    if (!doc.getElementById('qvn-style')) {
      const style = el('style', null, STYLE);
      style.id = 'qvn-style';
      doc.head.appendChild(style);
    }
    const courante = pageCourante();
    doc.querySelectorAll('[data-ordalis-nav]').forEach((h, i) => remplirNav(h, courante, i));
    doc.querySelectorAll('[data-ordalis-outils]').forEach(h => remplirOutils(h, courante));
    suivreBarre();
  }

  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
