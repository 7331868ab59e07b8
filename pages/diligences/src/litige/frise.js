// La frise des événements d'un litige : placement dans le temps, cartes au-dessus et au-dessous de l'axe.
// Publie : renderTL, sjApresFrise, sjC, SJ_CLAIR, TL_COULEURS. Attend (à l'appel) : DB, currentLitIdx, tlFilter,

// esc, fmtDate, renderPointDossier, editEvHandler.

var TL_COULEURS = {
  'Audience': '#f6ad55', 'Jugement': '#c9a84c', 'Assignation': '#fc8181', 'Mise en demeure': '#f687b3',
  'Appel': '#b794f4', 'Expertise': '#63b3ed', 'Transaction': '#48bb78', 'Conciliation': '#38b2ac',
  'Mediation': '#4fd1c5', 'Correspondance': '#90cdf4', 'Email': '#76e4f7', 'Courrier': '#90cdf4',
  'Huissier': '#fbd38d', 'Signification': '#fbd38d', 'Refere': '#fc8181', 'Provision': '#68d391', 'Autre': '#a0aec0',
};

// Teintes plus sombres pour le thème clair (contraste d'au moins 4,5:1 sur blanc).
var SJ_CLAIR = {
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

var _TL = { TIGE: 64, ECART: 160, MARGE: 100, DEMI: 84, BADGE: 155, JOUR: 86400000 };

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
  debut -= longueur * 0.08;
  fin += longueur * 0.08;
  const D = (fin - debut) / _TL.JOUR;
  const n = ordre.length;
  const pxJour = Math.max(3, _TL.ECART / Math.max(1, D / Math.max(1, n - 1)));
  const W0 = Math.max(D * pxJour + 2 * _TL.MARGE, n * _TL.ECART + 2 * _TL.MARGE, 900);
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

function _tlFiltrer() {
  const q = document.getElementById('tl-filtre-q'), type = document.getElementById('tl-filtre-type');
  const f = { q: q ? q.value.toLowerCase() : '', type: type ? type.value : '' };
  if (window.tlFilter && typeof window.tlFilter === 'object') Object.assign(window.tlFilter, f);
  else window.tlFilter = f;
  renderTL();
}

function _tlPreset(jours) {
  window._tlZoom = jours;
  document.querySelectorAll('#page-timeline [data-zoom]').forEach((b) => b.classList.toggle('active', +b.getAttribute('data-zoom') === jours));
  renderTL();
}

var _tlRelacher = null;   // écouteur de fin de glissé posé sur la fenêtre par la dernière frise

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
  const r = _tlGarder(l.events, window.tlFilter, +window._tlZoom || 0, new Date());
  if (r.message) {
    hote.innerHTML = html`<div class="tl-vide" style="padding:18px;text-align:center;color:var(--text2)">${r.message}</div>`;
    return;
  }
  const n = r.garde.length;
  hote.innerHTML = html`<div class="tl-tuile"><div class="tl-ctrl no-print" style="display:flex;gap:4px;align-items:center;margin-bottom:6px"><button type="button" class="btn btn-sm" title="Zoom -" data-tl="moins">－</button><button type="button" class="btn btn-sm" title="Zoom +" data-tl="plus">＋</button><button type="button" class="btn btn-sm" title="Reset" data-tl="reset">↺</button><span class="tl-compte" style="font-size:.8125rem;color:var(--text2)">${
    n} evt${n > 1 ? 's' : ''} · glisser pour scroller</span></div><div class="tl-defile" style="overflow-x:auto;overflow-y:hidden;cursor:grab;user-select:none"><div class="tl-bande" id="tl-bande" style="position:relative;height:240px"></div></div><div class="tl-legende" style="display:flex;flex-wrap:wrap;gap:10px;margin-top:8px;font-size:.8125rem"></div></div>`;
  const defile = hote.querySelector('.tl-defile');
  const bande = hote.querySelector('.tl-bande');
  const bulle = document.createElement('div');
  bulle.id = 'tl-infobulle';
  bulle.className = 'tl-infobulle';
  bulle.style.cssText = 'position:fixed;display:none;z-index:700;max-width:280px;padding:8px 10px;border-radius:8px;background:var(--card);border:1px solid var(--border2);box-shadow:var(--shadow-lg);font-size:.8125rem;pointer-events:none';
  document.body.appendChild(bulle);
  let z = 1;

  const dessiner = () => {
    const m = _tlMesures(r.garde, z, new Date());
    const places = _tlNiveaux(m.points);
    bande.style.width = m.W + 'px';
    const annees = m.annees.map((a) => html`<div class="tl-an-trait" style="position:absolute;left:${a.x}px;width:1px;height:16px;background:var(--border2)"></div><div class="tl-an" style="position:absolute;left:${
      a.x}px;transform:translateX(-50%);font-size:.75rem;color:var(--text3)">${a.annee}</div>`);
    const noeuds = m.points.map((pt, k) => {
      const ev = pt.ev, couleur = _tlCouleur(ev.type), haut = places[k].cote === 'haut';
      const desc = String(ev.desc || '');
      const badge = html`<div class="tl-badge" style="width:${_TL.BADGE}px;box-sizing:border-box;padding:6px 8px;border-radius:8px;background:var(--card);border:1px solid ${
        couleur}aa;cursor:pointer"><div class="tl-badge-type" style="font-weight:600;font-size:.8125rem;color:${sjC(couleur)}">${
        ev.type || ''}</div><div style="height:3px;width:24px;border-radius:2px;background:${couleur};margin:3px 0"></div><div class="tl-badge-date" style="font-size:.75rem;color:var(--text2)">${
        _litDate(ev.date) ? fmtDate(String(ev.date).slice(0, 10)) : '—'}</div>${
        desc ? html`<div class="tl-badge-desc" style="font-size:.75rem">${desc.length > 90 ? desc.slice(0, 90) + '…' : desc}</div>` : ''}</div>`;
      const tige = html`<div class="tl-tige" style="width:2px;background:${couleur}bb;height:${_TL.TIGE}px"></div>`;
      const point = html`<div class="tl-point" style="width:14px;height:14px;border-radius:50%;background:${couleur};box-shadow:0 0 0 3px var(--navy);flex:none"></div>`;
      return html`<div class="tl-noeud" data-ev="${pt.idx}" data-cote="${places[k].cote}" data-niveau="${places[k].niveau}" data-x="${
        pt.x}" style="position:absolute;left:${pt.x - _TL.BADGE / 2}px;width:${_TL.BADGE}px;display:flex;flex-direction:column;align-items:center">${
        haut ? [badge, tige, point] : [point, tige, badge]}</div>`;
    });
    bande.innerHTML = html`<div class="tl-axe" style="position:absolute;left:0;right:0;height:2px;background:var(--border2)"></div>${annees}${noeuds}`;
    bande.querySelectorAll('.tl-noeud').forEach((noeud) => {
      const ev = l.events[+noeud.getAttribute('data-ev')];
      const badge = noeud.querySelector('.tl-badge');
      badge.addEventListener('mouseenter', () => {
        const desc = String(ev.desc || '');
        bulle.innerHTML = html`<b style="color:${sjC(_tlCouleur(ev.type))}">${ev.type || ''}</b><br>${ev.date || 'N/A'}${
          desc ? html`<br>${desc.length > 250 ? desc.slice(0, 250) + '…' : desc}` : ''}`;
        bulle.style.display = 'block';
      });
      badge.addEventListener('mousemove', (e) => {
        const gauche = e.clientX + 16 + 295 > window.innerWidth ? e.clientX - 300 : e.clientX + 16;
        bulle.style.left = gauche + 'px';
        bulle.style.top = (e.clientY - 10) + 'px';
      });
      badge.addEventListener('mouseleave', () => { bulle.style.display = 'none'; });
      badge.addEventListener('click', () => {
        bulle.style.display = 'none';
        editEvHandler(currentLitIdx, +noeud.getAttribute('data-ev'));
      });
    });
    const legende = hote.querySelector('.tl-legende');
    const vus = [];
    for (const pt of m.points) if (!vus.includes(pt.ev.type || '')) vus.push(pt.ev.type || '');
    legende.innerHTML = html`${vus.map((t) => html`<span style="display:inline-flex;align-items:center;gap:5px"><span style="width:9px;height:9px;border-radius:50%;background:${_tlCouleur(t)}"></span>${t}</span>`)}`;
    bande._ajuster();
  };

  // Hauteur : les tiges s'allongent par niveau, l'axe se place sous les cartes du haut.
  bande._ajuster = () => {
    const noeuds = [...bande.querySelectorAll('.tl-noeud')];
    let H = 0;
    for (const nd of noeuds) H = Math.max(H, nd.querySelector('.tl-badge').offsetHeight);
    for (const nd of noeuds) nd.querySelector('.tl-tige').style.height = (_TL.TIGE + (+nd.getAttribute('data-niveau')) * (H + 16)) + 'px';
    let A = 0, B = 0;
    for (const nd of noeuds) {
      if (nd.getAttribute('data-cote') === 'haut') A = Math.max(A, nd.offsetHeight);
      else B = Math.max(B, nd.offsetHeight);
    }
    const axe = Math.max(A, 40) + 16;
    bande.style.height = (axe + Math.max(B, 40) + 28) + 'px';
    const trait = bande.querySelector('.tl-axe');
    if (trait) trait.style.top = (axe - 1) + 'px';
    bande.querySelectorAll('.tl-an-trait').forEach((t) => { t.style.top = (axe - 8) + 'px'; });
    bande.querySelectorAll('.tl-an').forEach((t) => { t.style.top = (axe + 10) + 'px'; });
    for (const nd of noeuds) {
      nd.style.top = (nd.getAttribute('data-cote') === 'haut' ? axe + 7 - nd.offsetHeight : axe - 7) + 'px';
    }
  };

  hote.querySelectorAll('[data-tl]').forEach((b) => b.addEventListener('click', () => {
    const quoi = b.getAttribute('data-tl');
    if (quoi === 'plus') z = Math.min(Math.round((z + 0.35) * 100) / 100, 4);
    else if (quoi === 'moins') z = Math.max(Math.round((z - 0.35) * 100) / 100, 0.4);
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
var _tlApresFrise = [];
function sjApresFrise(etape) { _tlApresFrise.push(etape); }

// Les teintes de la frise suivent le thème : elle se redessine quand il change.
sjApresTheme(function () {
  var page = document.getElementById('page-timeline');
  if (page && page.classList.contains('active')) renderTL();
});
