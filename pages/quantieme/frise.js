// pages/quantieme/frise.js — la frise imprimable : une colonne par point du dossier, dessinée hors de
// l'écran à chaque redessin complet (elle pose aussi lesPoints pour l'écran de résultat), sa légende
// des signes, son en-tête d'impression, et son impression en paysage quand elle tient sur la largeur
// de la page, dépliée à la verticale en portrait sinon.
// Publie (dans window.Quantieme) : LARGEUR_PAYSAGE, ECHELLE_MINIMALE, COL_CONFORT, COL_SERREE,
// COL_MINIMALE, orientationFrise, colonnesFrise, rangCourant, dessinerFrise, majLegendeFrise,
// construireEnteteFrise, imprimerFrise.
// Attend : outils.js, app.js, calendrier.js, points.js (pointsDuDossier, libelleIntervalle),
// liens.js (refHTML) ; à l'appel : PALETTES (cadre.js).
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const LARGEUR_PAYSAGE = 1040;  // largeur imprimable d'un A4 paysage à 96 px par pouce, marges déduites
  const ECHELLE_MINIMALE = 0.55;  // en dessous, la frise réduite ne se lit plus
  const COL_CONFORT = 215;
  const COL_SERREE = 150;
  const COL_MINIMALE = 112;
  const GOUTTIERE = 6;
  const texte = (v) => (typeof v === 'string' ? v : '');

  // La frise de largeur `w` (px) : réduite pour tenir sur la largeur d'un A4 paysage quand l'échelle
  // reste lisible, dépliée en portrait sinon.
  function orientationFrise(w) {
    const echelle = w > 0 ? Math.min(1, LARGEUR_PAYSAGE / w) : 1;
    return { echelle, paysage: echelle >= ECHELLE_MINIMALE };
  }

  // Largeur minimale des colonnes pour n points dans une piste de largeur intérieure W, au facteur de
  // texte s ; `naturelle` : les colonnes prennent leur largeur naturelle (au moins le confort).
  function colonnesFrise(W, n, s) {
    const ideale = n > 0 ? W / n - GOUTTIERE : W;
    if (ideale >= COL_CONFORT * s) return { min: COL_CONFORT * s, naturelle: true, serree: false, tresSerree: false };
    const min = Math.max(COL_MINIMALE * s, Math.floor(ideale));
    return { min, naturelle: false, serree: min < COL_SERREE * s, tresSerree: min <= COL_MINIMALE * s + 2 };
  }

  // Le premier point après le départ dont la date n'est pas avant aujourd'hui ; -1 quand tout est passé.
  function rangCourant(points, aujourdhui) {
    const auj = Q.minuit(aujourdhui).getTime();
    for (let i = 1; i < points.length; i++) if (Q.minuit(points[i].date).getTime() >= auj) return i;
    return -1;
  }

  const sansJour = (d) => Q.texteDate(d).replace(/^\S+\s/, '');

  function palette() {
    const toutes = Q.PALETTES || {};
    return toutes[Q.app.vue.palette] || toutes.vives || { couleurs: ['80,52,220'], claires: [] };
  }

  function echelleTexte() {
    if (typeof getComputedStyle !== 'function') return 1;
    const v = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--ech'));
    return v > 0 ? v : 1;
  }

  function elements() {
    let piste = Q.$('frise');
    if (!piste) {
      piste = document.createElement('div');
      piste.id = 'frise';
      piste.className = 'frise';
      piste.setAttribute('aria-hidden', 'true');
      piste.innerHTML = html`<div id="frise-entete" class="frise-entete"></div><div id="frise-grille" class="frise-grille"></div><div id="frise-legende" class="frise-legende"></div>`;
      document.body.appendChild(piste);
    }
    return { piste, grille: Q.$('frise-grille'), legende: Q.$('frise-legende') };
  }

  function cellules(p, i, n, ctx) {
    const { auj, courant, pal, avecHeure } = ctx;
    const couleur = pal.couleurs[i % 6] || pal.couleurs[0];
    const claire = (pal.claires || []).includes(i % 6);
    const passe = Q.minuit(p.date).getTime() < auj;
    const retard = !p.depart && !p.fait && passe;
    const indicatif = !p.depart && p.nature === 'indicatif';
    const classes = ['fr-col'];
    if (indicatif) classes.push('indicatif');
    if (claire) classes.push('claire');
    if (p.fait) classes.push('fait');
    if (retard) classes.push('retard');
    if (passe) classes.push('passee');
    if (i === courant) classes.push('prochaine');
    if (courant < 0 && i === n - 1) classes.push('apres-tout');
    if (i === n - 1) classes.push('derniere');
    const col = html`style="--i:${i + 1};--c:${String(couleur)}"`;

    const marques = [Q.JOURS[p.date.getDay()].toUpperCase() + (p.depart ? ' · départ' : '')];
    if (p.epingle) marques.push('◆ date réelle');
    if (p.interrompu) marques.push('↻ interrompu');
    if (p.fait) marques.push('· accompli');
    else if (retard) marques.push('· en retard');
    const date = html`<div class="fr-date"><p class="fr-jour">${marques.join(' ')}</p><p class="fr-quand"><b>${
      Q.deuxChiffres(p.date.getDate())} ${Q.moisCourt(p.date)}</b> <span>${p.date.getFullYear()}</span></p></div>`;

    let bande;
    if (i < n - 1) {
      const suivant = ctx.points[i + 1];
      const pale = !suivant.depart && suivant.nature === 'indicatif';
      bande = html`<div class="fr-bande${pale ? html` pale` : ''}${passe ? html` grise` : ''}"><span>${
        Q.libelleIntervalle(p.date, suivant.date, avecHeure)}</span> <span class="fr-fleche">→</span></div>`;
    } else {
      bande = html`<div class="fr-bande terme"><span>terme</span></div>`;
    }

    let legende;
    if (p.depart) legende = html`<p class="fr-libelle">Point de départ</p>`;
    else {
      const ref = html`${Q.refHTML(p.texte)}${p.majore ? html` · + distance` : ''}${p.reporte ? html` · reporté` : ''}${
        p.franc ? html` <span class="badge">franc</span>` : ''}`;
      legende = html`<p class="fr-libelle${indicatif ? '' : html` fort`}">${p.libelle}</p><p class="fr-ref">${
        ref}</p>${p.note ? html`<p class="fr-note">${p.note}</p>` : ''}`;
    }
    return html`<div class="${classes.join(' ')}" ${col}>${date}${bande}<div class="fr-legende">${legende}</div></div>`;
  }

  function dessinerFrise() {
    Q.lesPoints = Q.pointsDuDossier(Q.app);
    if (typeof document === 'undefined' || !document.body) return;
    const { grille } = elements();
    grille.innerHTML = '';
    const points = Q.lesPoints;
    const n = points.length;
    if (!n) { majLegendeFrise(); return; }
    const maintenant = new Date();
    const ctx = {
      points, pal: palette(), auj: Q.minuit(maintenant).getTime(), courant: rangCourant(points, maintenant),
      avecHeure: !!(Q.app.procedure && Q.app.procedure.avecHeure),
    };
    const repere = ctx.courant >= 0 ? ctx.courant : n - 1;
    const marqueur = html`<div class="fr-aujourdhui${ctx.courant < 0 ? html` droite` : ''}" style="--i:${
      repere + 1}"><span>aujourd'hui, ${sansJour(maintenant)}</span></div>`;
    grille.innerHTML = html`${points.map((p, i) => cellules(p, i, n, ctx))}${marqueur}`;
    ajusterLargeurColonnes();
    majLegendeFrise();
  }

  function ajusterLargeurColonnes() {
    const grille = Q.$('frise-grille');
    if (!grille) return;
    const n = Q.lesPoints.length;
    const s = echelleTexte();
    const c = colonnesFrise(grille.clientWidth || 1180, n, s);
    grille.style.gridTemplateColumns = `repeat(${Math.max(1, n)}, minmax(${c.min}px, 1fr))`;
    grille.classList.toggle('serree', c.serree);
    grille.classList.toggle('tres-serree', c.tresSerree);
  }

  const SIGNES = [
    ['imperatif', html`<span class="fr-signe plein"></span><b>Étape</b>`, 'délai impératif — bande pleine, libellé en gras'],
    ['indicatif', html`<span class="fr-signe pale"></span>Étape`, 'repère indicatif — bande pâle, libellé en maigre'],
    ['epingle', '◆', 'date réelle épinglée'],
    ['interrompu', '↻', 'délai interrompu'],
    ['reporte', '·', 'reporté au premier jour ouvrable'],
    ['majore', '·', 'majoré du délai de distance'],
    ['franc', html`<span class="badge">franc</span>`, "ni le jour de l'acte ni celui de l'échéance"],
  ];

  function majLegendeFrise() {
    const zone = Q.$('frise-legende');
    if (!zone) return;
    const presents = new Set();
    for (const x of Q.app.echeances || []) {
      const e = x.etape;
      presents.add(e.nature === 'indicatif' ? 'indicatif' : 'imperatif');
      if (e.dateFixee) presents.add('epingle');
      if (x.interrompu) presents.add('interrompu');
      if (x.reporte) presents.add('reporte');
      if (x.majore) presents.add('majore');
      if (e.franc) presents.add('franc');
    }
    zone.innerHTML = html`${SIGNES.filter(([cle]) => presents.has(cle)).map(([, signe, sens]) => html`<span class="fr-item">${signe} ${sens}</span>`)}`;
  }

  function construireEnteteFrise() {
    const zone = Q.$('frise-entete');
    if (!zone || !Q.app.procedure || !Q.app.depart) return;
    const p = Q.app.procedure;
    const nom = texte(Q.app.dossier).trim();
    const n = (Q.app.echeances || []).length;
    const carnet = texte(Q.app.carnet).trim();
    zone.innerHTML = html`<h1>${(nom ? nom + ' — ' : '') + p.nom}</h1><p>${texte(p.declencheur) + ' : ' + Q.texteDate(Q.app.depart) + (p.avecHeure ? ' — ' + Q.texteHeure(Q.app.depart) : '') +
        ' · ' + n + (n > 1 ? ' étapes' : ' étape') + ' · édité le ' + Q.texteDate(new Date())}</p>${carnet ? html`<p><b>Carnet :</b> ${carnet.split(/\r\n|\r|\n/).join(' / ')}</p>` : ''}`;
  }

  let finImpression = null;

  function imprimerFrise() {
    if (!Q.app.procedure || !Q.app.depart) return false;
    if (finImpression) finImpression();
    const { grille } = elements();
    const o = orientationFrise(grille.scrollWidth);
    const racine = document.documentElement;
    const regle = document.createElement('style');
    regle.id = 'frise-page';
    regle.textContent = o.paysage ? '@page{size:A4 landscape;margin:12mm}' : '@page{size:A4 portrait;margin:14mm}';
    document.head.appendChild(regle);
    if (o.paysage) racine.style.setProperty('--frise-echelle', o.echelle.toFixed(3));
    document.body.classList.add('impr-frise', o.paysage ? 'impr-paysage' : 'impr-portrait');
    construireEnteteFrise();
    let minuterie = null;
    const finir = () => {
      if (finImpression !== finir) return;
      finImpression = null;
      clearTimeout(minuterie);
      global.removeEventListener('afterprint', finir);
      regle.remove();
      racine.style.removeProperty('--frise-echelle');
      document.body.classList.remove('impr-frise', 'impr-paysage', 'impr-portrait');
    };
    finImpression = finir;
    global.addEventListener('afterprint', finir);
    global.print();
    // Sans « afterprint » (certaines vues web), la page quitte le mode frise d'elle-même.
    if (finImpression === finir) minuterie = setTimeout(finir, 1200);
    Q.bulle(o.paysage ? 'Impression en paysage — la frise tient sur la largeur.'
      : 'Frise trop longue pour une page : dépliée à la verticale.');
    return true;
  }

  let minuterieTaille = null;
  if (typeof global.addEventListener === 'function') {
    global.addEventListener('resize', () => {
      clearTimeout(minuterieTaille);
      minuterieTaille = setTimeout(() => { if (Q.app.procedure && Q.app.depart) dessinerFrise(); }, 160);
    });
  }

  Object.assign(Q, {
    LARGEUR_PAYSAGE, ECHELLE_MINIMALE, COL_CONFORT, COL_SERREE, COL_MINIMALE, orientationFrise, colonnesFrise,
    rangCourant, dessinerFrise, majLegendeFrise, construireEnteteFrise, imprimerFrise,
  });
})(typeof window !== 'undefined' ? window : globalThis);
