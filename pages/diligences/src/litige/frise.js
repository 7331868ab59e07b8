// La frise des événements d'un litige : placement dans le temps, cartes au-dessus et au-dessous de l'axe.
// Publie : renderTL, tlPlacement, tlHauteurs (purs), sjApresFrise, sjC, SJ_CLAIR, _tlFiltrer,
// _tlPreset (boutons de la page).
// Interne : _tlGarder, _tlMesures, _tlNiveaux.
// Attend : currentLitIdx, DB, editEvHandler, fmtDate, renderPointDossier, sjActions, sjApresTheme,
// sjLitige, tlFilter.
'use strict';
const { _litDate, _litEcart, _litMinuit } = sjLitige;

const TL_COULEURS = {
  'Audience': '#f6ad55', 'Jugement': '#c9a84c', 'Assignation': '#fc8181', 'Mise en demeure': '#f687b3',
  'Appel': '#b794f4', 'Expertise': '#63b3ed', 'Transaction': '#48bb78', 'Conciliation': '#38b2ac',
  'Mediation': '#4fd1c5', 'Correspondance': '#90cdf4', 'Email': '#76e4f7', 'Courrier': '#90cdf4',
  'Huissier': '#fbd38d', 'Signification': '#fbd38d', 'Refere': '#fc8181', 'Provision': '#68d391', 'Autre': '#a0aec0',
};

// Teintes plus sombres pour le thème clair (contraste d'au moins 4,5:1 sur blanc).
const SJ_CLAIR = {
  '#fc8181': '#C53030', '#f6ad55': '#A04D06', '#f687b3': '#B83280', '#a0aec0': '#4A5568', '#63b3ed': '#2B6CB0',
  '#48bb78': '#276749', '#b794f4': '#6B46C1', '#4fd1c5': '#24696A', '#c9a84c': '#806018', '#ed8936': '#A64A12',
  '#e53e3e': '#C53030', '#fbd38d': '#975A16', '#68d391': '#276749',
};

function sjC(couleur) {
  if (!(document.body && document.body.classList.contains('light'))) return couleur;
  const c = SJ_CLAIR[String(couleur).toLowerCase()];
  return c || couleur;
}

function _tlCouleur(type) {
  return Object.prototype.hasOwnProperty.call(TL_COULEURS, type) ? TL_COULEURS[type] : '#a0aec0';
}

// Mise en page de la frise, en pixels sauf mention.
const _TL = Object.freeze({
  BADGE: 155,          // largeur d'une carte
  DEMI: 84,            // demi-place réservée à une carte sur son niveau (deux cartes d'un niveau : 168 px au moins)
  ECART: 160,          // écart visé entre deux cartes voisines ; pas des cartes placées par rang
  MARGE: 100,          // marge à chaque bout de la bande
  LARGEUR_MIN: 900,    // largeur minimale de la bande à l'échelle 1
  PX_JOUR_MIN: 3,      // une journée ne fait jamais moins de 3 px
  ETENDUE: 0.08,       // part de l'étendue des dates ajoutée de chaque côté
  TIGE: 64,            // tige d'une carte du premier niveau
  ENTRE_NIVEAUX: 16,   // un niveau de plus allonge la tige de la plus haute carte et de cet écart
  POINT: 14,           // diamètre du point posé sur l'axe
  COTE_MIN: 40,        // hauteur minimale réservée de chaque côté de l'axe
  AU_DESSUS: 16,       // espace entre le plus haut nœud et l'axe
  AU_DESSOUS: 28,      // espace sous le plus bas nœud
  TRAIT_AN: 8,         // le trait d'une année part de 8 px au-dessus de l'axe
  TEXTE_AN: 10,        // l'année s'écrit 10 px sous l'axe
  RESUME: 90,          // caractères de la description sur une carte
  RESUME_BULLE: 250,   // et dans l'infobulle
  ZOOM_PAS: 0.35, ZOOM_MIN: 0.4, ZOOM_MAX: 4,
  BULLE_DECALAGE: 16,  // l'infobulle suit le pointeur à 16 px à sa droite…
  BULLE_PLACE: 295,    // …quand elle y tient ;
  BULLE_GAUCHE: 300,   // sinon elle passe à sa gauche ;
  BULLE_HAUT: 10,      // son haut est 10 px au-dessus du pointeur.
  JOUR: 86400000,      // ms
});

// Les événements gardés par le filtre et la fenêtre de temps, ou le message à montrer à leur place.
// Chaque élément garde sa position dans events (idx), celle que la fenêtre d'édition attend.
function _tlGarder(events, filtre, zoom, auj) {
  const tous = (events || []).map((ev, idx) => ({ ev, idx })).filter((x) => x.ev)
    .sort((a, b) => String(a.ev.date || '').localeCompare(String(b.ev.date || '')));
  const q = String((filtre && filtre.q) || '').toLowerCase();
  const type = (filtre && filtre.type) || '';
  let garde = tous.filter((x) => (!type || x.ev.type === type) &&
    (!q || [x.ev.type, x.ev.desc, x.ev.doc, x.ev.date].some((v) => String(v || '').toLowerCase().includes(q))));
  const avant = garde.length;
  if (zoom > 0) {
    garde = garde.filter((x) => { const d = _litDate(x.ev.date); return d && Math.abs(_litEcart(auj, d)) <= zoom; });
    if (!garde.length && avant) {
      return { message: 'Aucun des ' + avant + ' événements du dossier ne tombe dans les ' + zoom + ' jours autour d\'aujourd\'hui. Choisissez « Tout » pour les revoir.' };
    }
  }
  if (!garde.length) return { message: 'Aucun événement' };
  return { garde };
}

// Géométrie de la frise pour le facteur d'échelle z : positions x, bornes, repères d'années.
function _tlMesures(garde, z, auj) {
  const dates = garde.filter((x) => _litDate(x.ev.date));
  const ordre = dates.concat(garde.filter((x) => !_litDate(x.ev.date)));
  const t = (x) => _litDate(x.ev.date).getTime();
  let debut, fin;
  if (dates.length >= 2) { debut = t(dates[0]); fin = t(dates[dates.length - 1]); }
  else { debut = dates.length ? t(dates[0]) : _litMinuit(auj).getTime(); fin = debut + 365 * _TL.JOUR; }
  const longueur = fin - debut || 365 * _TL.JOUR;
  debut -= longueur * _TL.ETENDUE;
  fin += longueur * _TL.ETENDUE;
  const D = (fin - debut) / _TL.JOUR;
  const n = ordre.length;
  const pxJour = Math.max(_TL.PX_JOUR_MIN, _TL.ECART / Math.max(1, D / Math.max(1, n - 1)));
  const W0 = Math.max(D * pxJour + 2 * _TL.MARGE, n * _TL.ECART + 2 * _TL.MARGE, _TL.LARGEUR_MIN);
  const W = W0 * z;
  const p = (ms) => (ms - debut) / (fin - debut);
  const points = ordre.map((x, k) => {
    const date = _litDate(x.ev.date);
    const pos = dates.length >= 2 && date
      ? _TL.MARGE + Math.min(1, Math.max(0, p(date.getTime()))) * (W - 2 * _TL.MARGE)
      : _TL.MARGE + k * _TL.ECART * z;
    return { ev: x.ev, idx: x.idx, x: pos, rang: k };
  });
  const annees = [];
  if (dates.length >= 2) {
    for (let a = new Date(debut).getFullYear(); a <= new Date(fin).getFullYear(); a++) {
      const xa = _TL.MARGE + p(new Date(a, 0, 1).getTime()) * (W - 2 * _TL.MARGE);
      annees.push({ annee: a, x: Math.min(W, Math.max(0, xa)) });
    }
  }
  return { points, annees, W, W0, D, debut, fin };
}

// Côté (haut/bas) et niveau de chaque carte pour que deux cartes d'un même niveau ne se touchent pas.
function _tlNiveaux(points) {
  const bords = { haut: [], bas: [] };
  const libre = (cote, x) => {
    const k = bords[cote].findIndex((droite) => droite <= x - _TL.DEMI);
    return k < 0 ? bords[cote].length : k;
  };
  return points.map((pt) => {
    const pref = pt.rang % 2 === 0 ? 'haut' : 'bas';
    const autre = pref === 'haut' ? 'bas' : 'haut';
    const lp = libre(pref, pt.x), la = libre(autre, pt.x);
    const cote = la < lp ? autre : pref;
    const niveau = Math.min(lp, la);
    bords[cote][niveau] = pt.x + _TL.DEMI;
    return { cote, niveau };
  });
}

// Placement de la frise, sans le DOM : les événements gardés par le filtre ({ q, type }) et la fenêtre
// de temps, sur une bande dont la largeur suit l'échelle. Rend { message } quand il n'y a rien à
// montrer, sinon { largeur, cartes, annees } : cartes dans l'ordre des dates (les sans-date à la fin),
// chacune { idx (sa place dans events), ev, x (point sur l'axe), gauche (bord de la carte), cote
// ('haut' ou 'bas'), niveau (0 au plus près de l'axe) } ; annees : [{ annee, x }] au 1er janvier.
function tlPlacement(events, filtre, { echelle = 1, zoom = 0, aujourdhui }) {
  const r = _tlGarder(events, filtre, zoom, aujourdhui);
  if (r.message) return { message: r.message };
  const m = _tlMesures(r.garde, echelle, aujourdhui);
  const places = _tlNiveaux(m.points);
  const cartes = m.points.map((pt, k) => ({
    idx: pt.idx, ev: pt.ev, x: pt.x, gauche: pt.x - _TL.BADGE / 2, cote: places[k].cote, niveau: places[k].niveau,
  }));
  return { largeur: m.W, cartes, annees: m.annees };
}

// La hauteur de chaque carte mesurée (même ordre que cartes) donne, sans le DOM : la tige de chaque
// carte (plus longue d'un niveau à l'autre que la plus haute carte), le haut de chaque nœud (carte,
// tige et point ; le point centré sur l'axe), la ligne de l'axe, celles des années et la hauteur de la bande.
function tlHauteurs(cartes, hauteurs) {
  const H = Math.max(0, ...hauteurs);
  const tiges = cartes.map((c) => _TL.TIGE + c.niveau * (H + _TL.ENTRE_NIVEAUX));
  const noeuds = cartes.map((c, k) => hauteurs[k] + tiges[k] + _TL.POINT);
  let dessus = 0, dessous = 0;
  cartes.forEach((c, k) => {
    if (c.cote === 'haut') dessus = Math.max(dessus, noeuds[k]);
    else dessous = Math.max(dessous, noeuds[k]);
  });
  const axe = Math.max(dessus, _TL.COTE_MIN) + _TL.AU_DESSUS;
  const demi = _TL.POINT / 2;
  return {
    tiges,
    hauts: cartes.map((c, k) => (c.cote === 'haut' ? axe + demi - noeuds[k] : axe - demi)),
    axe,
    trait: axe - 1,
    traitAn: axe - _TL.TRAIT_AN,
    texteAn: axe + _TL.TEXTE_AN,
    hauteur: axe + Math.max(dessous, _TL.COTE_MIN) + _TL.AU_DESSOUS,
  };
}

function _tlFiltrer() {
  const q = document.getElementById('tl-filtre-q'), type = document.getElementById('tl-filtre-type');
  const f = { q: q ? q.value.toLowerCase() : '', type: type ? type.value : '' };
  if (window.tlFilter && typeof window.tlFilter === 'object') Object.assign(window.tlFilter, f);
  else window.tlFilter = f;
  renderTL();
}

function _tlPreset(jours) {
  sjLitige._tlZoom = jours;
  document.querySelectorAll('#page-timeline [data-zoom]').forEach((b) => b.classList.toggle('active', +b.getAttribute('data-zoom') === jours));
  renderTL();
}

let _tlRelacher = null;   // écouteur de fin de glissé posé sur la fenêtre par la dernière frise

// La chronologie complète pour le papier (ni filtre ni zoom) : datés par date, puis les étapes sans date.
function _tlListeImpression(l) {
  const liste = document.getElementById('tl-liste-impression');
  if (!liste) return;
  const evs = (l && Array.isArray(l.events) ? l.events : []).filter(Boolean);
  const dates = evs.filter((e) => e.date).sort((a, b) => String(a.date).localeCompare(String(b.date)));
  const ordre = dates.concat(evs.filter((e) => !e.date));
  liste.innerHTML = ordre.length ? html`${ordre.map((e) => html`<li><span class="tl-li-date">${
    e.date ? fmtDate(String(e.date).slice(0, 10)) : 'Sans date'}</span><span class="tl-li-type">${e.type || 'Événement'}</span><span>${
    [e.desc, e.doc].filter(Boolean).join(' — ')}</span></li>`)}`
    : '<li><span></span><span></span><span>Aucun événement enregistré.</span></li>';
}

function renderTL() {
  renderPointDossier();
  if (window.DB && Array.isArray(DB.lit)) _tlListeImpression(DB.lit[currentLitIdx]);
  const hote = document.getElementById('tl-frise');
  const ancienne = document.getElementById('tl-infobulle');
  if (ancienne) ancienne.remove();
  if (_tlRelacher) { window.removeEventListener('mouseup', _tlRelacher); _tlRelacher = null; }
  const l = DB.lit[currentLitIdx];
  if (!hote || !l) return;
  hote.innerHTML = '';
  const options = { zoom: +sjLitige._tlZoom || 0, aujourdhui: new Date() };
  const premier = tlPlacement(l.events, window.tlFilter, options);
  if (premier.message) {
    hote.innerHTML = html`<div class="tl-vide">${premier.message}</div>`;
    return;
  }
  const n = premier.cartes.length;
  hote.innerHTML = html`<div class="tl-tuile"><div class="tl-ctrl no-print"><button type="button" class="btn btn-sm" title="Zoom -" data-tl="moins">−</button><button type="button" class="btn btn-sm" title="Zoom +" data-tl="plus">+</button><button type="button" class="btn btn-sm" title="Reset" data-tl="reset">↺</button><span class="tl-compte">${
    n} evt${n > 1 ? 's' : ''} · glisser pour scroller</span></div><div class="tl-defile"><div class="tl-bande" id="tl-bande"></div></div><div class="tl-legende"></div></div>`;
  const defile = hote.querySelector('.tl-defile');
  const bande = hote.querySelector('.tl-bande');
  bande.style.setProperty('--tl-badge', _TL.BADGE + 'px');
  const bulle = document.createElement('div');
  bulle.id = 'tl-infobulle';
  bulle.className = 'tl-infobulle';
  document.body.appendChild(bulle);
  let z = 1;
  const resume = (texte, n) => (texte.length > n ? texte.slice(0, n) + '…' : texte);

  const dessiner = () => {
    const p = tlPlacement(l.events, window.tlFilter, { ...options, echelle: z });
    bande.style.width = p.largeur + 'px';
    const annees = p.annees.map((a) => html`<div class="tl-an-trait"></div><div class="tl-an">${a.annee}</div>`);
    const noeuds = p.cartes.map((c) => {
      const ev = c.ev;
      const desc = String(ev.desc || '');
      const badge = html`<div class="tl-badge"><div class="tl-badge-type">${ev.type || ''}</div><div class="tl-badge-trait"></div><div class="tl-badge-date">${
        _litDate(ev.date) ? fmtDate(String(ev.date).slice(0, 10)) : '—'}</div>${
        desc ? html`<div class="tl-badge-desc">${resume(desc, _TL.RESUME)}</div>` : ''}</div>`;
      const tige = html`<div class="tl-tige"></div>`;
      const point = html`<div class="tl-point"></div>`;
      return html`<div class="tl-noeud" data-ev="${c.idx}" data-cote="${c.cote}" data-niveau="${c.niveau}" data-x="${c.x}">${
        c.cote === 'haut' ? [badge, tige, point] : [point, tige, badge]}</div>`;
    });
    bande.innerHTML = html`<div class="tl-axe"></div>${annees}${noeuds}`;
    bande.querySelectorAll('.tl-an-trait').forEach((t, k) => { t.style.left = p.annees[k].x + 'px'; });
    // Une année posée contre un bord s'écrit vers l'intérieur : centrée, elle serait coupée (« 26 »).
    bande.querySelectorAll('.tl-an').forEach((t, k) => {
      const x = p.annees[k].x;
      t.style.left = x + 'px';
      t.style.transform = x < 24 ? 'none' : x > p.largeur - 24 ? 'translateX(-100%)' : '';
    });
    bande.querySelectorAll('.tl-noeud').forEach((noeud, k) => {
      const ev = p.cartes[k].ev;
      const couleur = _tlCouleur(ev.type);
      noeud.style.left = p.cartes[k].gauche + 'px';
      noeud.style.setProperty('--tl-c', couleur);
      noeud.style.setProperty('--tl-c-bord', couleur + 'aa');
      noeud.style.setProperty('--tl-c-tige', couleur + 'bb');
      noeud.style.setProperty('--tl-c-texte', sjC(couleur));
      const badge = noeud.querySelector('.tl-badge');
      badge.addEventListener('mouseenter', () => {
        const desc = String(ev.desc || '');
        bulle.innerHTML = html`<b class="tl-infobulle-type">${ev.type || ''}</b><br>${ev.date || 'N/A'}${
          desc ? html`<br>${resume(desc, _TL.RESUME_BULLE)}` : ''}`;
        bulle.style.setProperty('--tl-c-texte', sjC(couleur));
        bulle.style.display = 'block';
      });
      badge.addEventListener('mousemove', (e) => {
        const gauche = e.clientX + _TL.BULLE_DECALAGE + _TL.BULLE_PLACE > window.innerWidth
          ? e.clientX - _TL.BULLE_GAUCHE : e.clientX + _TL.BULLE_DECALAGE;
        bulle.style.left = gauche + 'px';
        bulle.style.top = (e.clientY - _TL.BULLE_HAUT) + 'px';
      });
      badge.addEventListener('mouseleave', () => { bulle.style.display = 'none'; });
      badge.addEventListener('click', () => {
        bulle.style.display = 'none';
        editEvHandler(currentLitIdx, +noeud.getAttribute('data-ev'));
      });
    });
    const legende = hote.querySelector('.tl-legende');
    const vus = [];
    for (const c of p.cartes) if (!vus.includes(c.ev.type || '')) vus.push(c.ev.type || '');
    legende.innerHTML = html`${vus.map((t) => html`<span class="tl-legende-type"><span class="tl-legende-pastille"></span>${t}</span>`)}`;
    legende.querySelectorAll('.tl-legende-pastille').forEach((pastille, k) => { pastille.style.setProperty('--tl-c', _tlCouleur(vus[k])); });
    bande._cartes = p.cartes;
    bande._ajuster();
  };

  // Les hauteurs viennent des cartes dessinées : tiges, nœuds, axe et années se placent d'après elles.
  bande._ajuster = () => {
    const noeuds = [...bande.querySelectorAll('.tl-noeud')];
    const h = tlHauteurs(bande._cartes, noeuds.map((nd) => nd.querySelector('.tl-badge').offsetHeight));
    noeuds.forEach((nd, k) => {
      nd.querySelector('.tl-tige').style.height = h.tiges[k] + 'px';
      nd.style.top = h.hauts[k] + 'px';
    });
    bande.style.height = h.hauteur + 'px';
    const trait = bande.querySelector('.tl-axe');
    if (trait) trait.style.top = h.trait + 'px';
    bande.querySelectorAll('.tl-an-trait').forEach((t) => { t.style.top = h.traitAn + 'px'; });
    bande.querySelectorAll('.tl-an').forEach((t) => { t.style.top = h.texteAn + 'px'; });
  };

  hote.querySelectorAll('[data-tl]').forEach((b) => b.addEventListener('click', () => {
    const quoi = b.getAttribute('data-tl');
    if (quoi === 'plus') z = Math.min(Math.round((z + _TL.ZOOM_PAS) * 100) / 100, _TL.ZOOM_MAX);
    else if (quoi === 'moins') z = Math.max(Math.round((z - _TL.ZOOM_PAS) * 100) / 100, _TL.ZOOM_MIN);
    else { z = 1; defile.scrollLeft = 0; }
    dessiner();
  }));

  let tenu = null;
  defile.addEventListener('mousedown', (e) => { tenu = { x: e.clientX, gauche: defile.scrollLeft }; });
  defile.addEventListener('mousemove', (e) => { if (tenu) defile.scrollLeft = tenu.gauche - (e.clientX - tenu.x); });
  _tlRelacher = () => { tenu = null; };
  window.addEventListener('mouseup', _tlRelacher);
  dessiner();
  _tlApresFrise.forEach((etape) => etape());
}

// Ce qui suit le dessin d'une frise, inscrit par les parties chargées ensuite (le compte des pièces).
const _tlApresFrise = [];
function sjApresFrise(etape) { _tlApresFrise.push(etape); }

// Les teintes de la frise suivent le thème : elle se redessine quand il change.
sjApresTheme(function () {
  const page = document.getElementById('page-timeline');
  if (page && page.classList.contains('active')) renderTL();
});

sjActions({
  tlFiltrer: () => _tlFiltrer(),
  tlZoom: (jours) => _tlPreset(Number(jours)),
});
