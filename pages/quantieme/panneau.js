// pages/quantieme/panneau.js — le panneau « Mon dossier » (nom et notes, ce qui décale les dates,
// pièces à préparer, affichage, éditeur des étapes), les actions sur tout le dossier (ajouter,
// dupliquer, rétablir la procédure), la bande d'avancement et la barre d'actions du pied de résultat.
// Publie (dans window.Quantieme) : LIBELLES_DISTANCE, statut, comptesSuivi, texteBarreActions,
// texteBandeauSuivi, refusDeplacement, retirerEtape, nouvelleEtape, etapeDupliquee, lignesPieces,
// ouvrirPanneau, fermerPanneau, panneauOuvert, dessinerPanneau, dessinerIdentite, dessinerCalcul,
// dessinerPieces, dessinerAffichage, dessinerEtapes, majFond, ajouterEtape, reinitialiserProcedure,
// dupliquerDossier, majBandeauSuivi, majBarreActions.
// Attend : outils.js, app.js, calendrier.js, moteur.js, points.js (enAttenteDuCas), liens.js (refHTML,
// lienLegifrance) ; à l'appel : memoriser, rafraichir, aDesModifications, majMarque, deposerSecours,
// dessinerSuite, dessinerFrise, copierListePieces, PALETTES, appliquerPalette, appliquerEchelle,
// enregistrerPrefs, majBoutonNuit, et les crochets synchroniserPortefeuille, majExportCalendrier.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const LIBELLES_DISTANCE = ['En France métropolitaine', 'Outre-mer (un mois de plus sur certains délais)',
    "À l'étranger (deux mois de plus sur certains délais)"];
  const texte = (v) => (typeof v === 'string' ? v : '');
  const pluriel = (n, un, plusieurs) => (n > 1 ? plusieurs : un);

  // --- Règles pures -------------------------------------------------------------------------------

  // Le statut d'une échéance calculée : accomplie, en retard, aujourd'hui ou « J − n ».
  function statut(x, maintenant = new Date()) {
    const e = x.etape;
    if (e.fait) {
      const le = Q.jourDeCle(e.faitLe);
      return { texte: 'Accompli' + (le ? ' le ' + Q.texteDate(le) : ''), classe: 'ok' };
    }
    if (Q.minuit(x.date) < Q.minuit(maintenant)) return { texte: 'En retard', classe: 'retard' };
    const n = Q.joursJusque(x.date, maintenant);
    return { texte: n === 0 ? "Aujourd'hui" : 'J − ' + n, classe: '' };
  }

  // Les comptes du pied de résultat, sur les échéances calculées qui n'attendent pas une réponse.
  function comptesSuivi(a, maintenant = new Date()) {
    const actives = (a.echeances || []).filter((x) => !Q.enAttenteDuCas({ etape: x.etape }, a));
    return {
      total: actives.length,
      faites: actives.filter((x) => x.etape.fait).length,
      retards: actives.filter((x) => statut(x, maintenant).classe === 'retard').length,
      exportees: actives.filter((x) => x.etape.exporte !== false).length,
    };
  }

  // Le texte (balisé) de la barre d'actions ; `modifie` et `aRepere` viennent de la marque enregistrée.
  function texteBarreActions(a, modifie, aRepere, maintenant = new Date()) {
    const c = comptesSuivi(a, maintenant);
    const nom = texte(a.dossier).trim();
    const n = c.exportees;
    const f = (a.echeances || []).filter((x) => x.etape.fait && !Q.enAttenteDuCas({ etape: x.etape }, a)).length;
    const h = [nom ? html`<b>${nom}</b> · ` : ''];
    h.push(n + pluriel(n, ' échéance', ' échéances') + pluriel(n, ' retenue', ' retenues') + " pour l'export");
    if (f > 0) h.push(' · ' + f + pluriel(f, ' accomplie', ' accomplies'));
    if (texte(a.carnet).trim()) h.push(' · carnet renseigné');
    if (modifie) {
      h.push(html` · ${aRepere ? html`<button type="button" class="lien-bouton rouge" data-barre="menu">⬤ modifications non enregistrées</button>` : html`<button type="button" class="lien-bouton petit" data-barre="menu">pas encore enregistré · l'enregistrer</button>`}`);
    } else if (!nom) {
      h.push(' · nommez le dossier dans « Mon dossier »');
    }
    return html`${h}`;
  }

  function texteBandeauSuivi(a, maintenant = new Date()) {
    const c = comptesSuivi(a, maintenant);
    const pct = c.total ? Math.round(c.faites / c.total * 100) : 0;
    const h = [html`<b>${c.faites} / ${c.total}</b>${pluriel(c.total, ' étape', ' étapes')}${pluriel(c.total, ' accomplie', ' accomplies')}`];
    if (c.retards) h.push(html` · <span class="rouge">${c.retards} en retard</span>`);
    if (c.total && c.faites === c.total) h.push(' · dossier à jour');
    return { pct, html: html`${h}`, faites: c.faites };
  }

  const baseDe = (e) => e._depuis || e.depuis || '';
  const debut30 = (e) => texte(e.libelle).slice(0, 30);

  // Le message qui refuse de déplacer l'étape `i` d'un cran (`sens` −1 vers le haut, +1 vers le bas),
  // ou null quand le déplacement est permis : une étape reste toujours après celle dont elle part.
  function refusDeplacement(etapes, i, sens) {
    const j = i + sens;
    if (j < 0 || j >= etapes.length) return null;
    const e = etapes[i], voisine = etapes[j];
    const dependante = sens < 0 ? (baseDe(e) === voisine.id ? e : null) : (baseDe(voisine) === e.id ? voisine : null);
    return dependante ? '« ' + debut30(dependante) + ' » part de cette étape : elle doit rester après.' : null;
  }

  // Retire l'étape `id` ; celles qui en partaient partent désormais du déclencheur.
  function retirerEtape(etapes, id) {
    const reste = etapes.filter((e) => e.id !== id);
    for (const e of reste) {
      if (e.depuis === id) e.depuis = '';
      if (e._depuis === id) e._depuis = '';
    }
    return reste;
  }

  function idLibre(base, etapes) {
    let id = base, k = 1;
    while (etapes.some((e) => e.id === id)) id = base + '-' + (k++);
    return id;
  }

  function nouvelleEtape(etapes, maintenant = Date.now()) {
    return {
      id: idLibre('perso-' + maintenant.toString(36), etapes), libelle: 'Nouvelle étape', delai: 1, unite: 'mois',
      depuis: '', texte: 'À compléter', nature: 'imperatif', note: '', pieces: [], distance: false, franc: false,
      reporteOuvrable: true, si: '', pour: '', charge: '', qui: '', ouvertA: '', plancher: false, apresExpiration: false,
      interrompu: '', dateFixee: '', visible: true, exporte: true, fait: false, faitLe: '',
    };
  }

  function etapeDupliquee(e, etapes, maintenant = Date.now()) {
    const copie = {};
    for (const [k, v] of Object.entries(e)) if (k.charAt(0) !== '_') copie[k] = v;
    return Object.assign(copie, {
      id: idLibre(e.id + '-' + maintenant.toString(36), etapes), libelle: texte(e.libelle) + ' (copie)', dateFixee: '',
      pieces: (e.pieces || []).slice(),
    });
  }

  // Les pièces d'un champ d'une pièce par ligne : lignes rognées, lignes vides retirées.
  function lignesPieces(t) {
    return texte(t).split(/\r\n|\r|\n/).map((l) => l.trim()).filter((l) => l);
  }

  // --- Panneau ------------------------------------------------------------------------------------

  let ouvreur = null;
  let defilement = 0;

  function panneauOuvert() {
    const p = Q.$('panneau');
    return !!p && !p.hidden;
  }

  function focalisables() {
    return [...Q.$('panneau').querySelectorAll('button, input, select, textarea, summary, a[href], [tabindex]:not([tabindex="-1"])')]
      .filter((x) => {
        const replie = x.closest('details:not([open])');
        return !x.disabled && x.getClientRects().length && (!replie || x.parentElement === replie && x.tagName === 'SUMMARY');
      });
  }

  function ouvrirPanneau(ou) {
    if (!Q.app.procedure) return;
    const p = Q.$('panneau');
    if (!p.hidden) {
      if (ou === 'avance') { Q.$('pan-avance').open = true; dessinerEtapes(); }
      return;
    }
    ouvreur = document.activeElement;
    defilement = global.scrollY || 0;
    if (ou === 'avance') Q.$('pan-avance').open = true;
    dessinerPanneau();
    p.hidden = false;
    Q.$('voile-panneau').hidden = false;
    p.removeAttribute('inert');
    p.setAttribute('aria-hidden', 'false');
    setTimeout(() => {
      if (ou === 'avance') {
        const ouverte = p.querySelector('.pe-bloc.ouvert .pe-tete');
        if (ouverte) { ouverte.scrollIntoView({ block: 'start' }); ouverte.focus({ preventScroll: true }); return; }
      }
      const premier = focalisables()[0];
      if (premier) premier.focus({ preventScroll: true });
    }, 60);
  }

  function fermerPanneau() {
    const p = Q.$('panneau');
    if (!p || p.hidden) return;
    p.hidden = true;
    Q.$('voile-panneau').hidden = true;
    p.setAttribute('inert', '');
    p.setAttribute('aria-hidden', 'true');
    const cible = ouvreur && ouvreur.isConnected && !ouvreur.disabled && !p.contains(ouvreur) ? ouvreur
      : (!Q.$('bt-dossier').disabled ? Q.$('bt-dossier') : null);
    if (cible) cible.focus({ preventScroll: true });
    ouvreur = null;
    global.scrollTo(0, defilement);
  }

  function dessinerPanneau() {
    dessinerIdentite();
    dessinerCalcul();
    dessinerPieces();
    dessinerAffichage();
    dessinerEtapes();
  }

  function dessinerIdentite() {
    const nom = Q.$('nom-dossier'), carnet = Q.$('carnet');
    if (document.activeElement !== nom) nom.value = Q.app.dossier || '';
    if (document.activeElement !== carnet) carnet.value = Q.app.carnet || '';
    majAideCarnet();
  }

  function majAideCarnet() {
    Q.$('carnet-aide').textContent = texte(Q.app.carnet).trim() ? 'Vos notes figurent sur les documents imprimés.'
      : 'Vide : rien n\'apparaîtra sur les documents.';
  }

  function dessinerCalcul() {
    Q.$('pan-distance').innerHTML = html`${LIBELLES_DISTANCE.map((l, i) =>
      html`<option value="${i}"${Number(Q.app.distance) === i ? html` selected` : ''}>${l}</option>`)}`;
    Q.$('pan-alsace').checked = !!Q.app.alsace;
  }

  function dessinerPieces() {
    const zone = Q.$('pan-pieces');
    if (!zone) return;
    if (!Q.app.procedure) { zone.innerHTML = html`<p>Choisissez une procédure.</p>`; return; }
    const avec = (Q.app.echeances || []).filter((x) => (x.etape.pieces || []).length);
    if (!avec.length) { zone.innerHTML = html`<p>Aucune pièce à préparer pour les étapes affichées.</p>`; return; }
    let total = 0, cochees = 0;
    const groupes = avec.map((x) => {
      const e = x.etape;
      const boites = e.pieces.map((piece, i) => {
        const k = e.id + '|' + i;
        const coche = Q.app.piecesCochees.has(k);
        total++;
        if (coche) cochees++;
        return html`<label class="pan-piece"><input type="checkbox" data-piece-panneau="${k}"${coche ? html` checked` : ''}> ${
          piece}</label>`;
      });
      return html`<div class="pan-groupe"><p class="pan-groupe-titre"><b>${e.libelle}</b></p><p class="gris">${
        Q.texteDate(x.date)} · ${Q.refHTML(e.texte)}</p>${boites}</div>`;
    });
    zone.innerHTML = html`<p class="aide">Les documents à préparer pour chaque date. Cochez ceux que vous avez déjà : c'est votre check-list (vous la retrouvez aussi en ouvrant chaque étape).</p><p class="pan-compte">${
      cochees} / ${total} pièces réunies <button type="button" data-pan="copier-pieces">Copier la liste</button></p>${
      groupes}`;
  }

  function dessinerAffichage() {
    const zone = Q.$('pan-affichage');
    if (!zone) return;
    const palettes = Q.PALETTES || {};
    const echelle = (Q.app.prefs && Q.app.prefs.echelle) || 100;
    const nuit = document.body.classList.contains('sombre');
    zone.innerHTML = html`<p class="etiquette">Palette</p><div class="pan-palettes">${Object.entries(palettes).map(([k, p]) => html`<button type="button" data-palette="${k}" aria-pressed="${
        Q.app.vue.palette === k}"><span class="pan-nuancier">${p.couleurs.map((c) => html`<span style="background:rgb(${String(c)})"></span>`)}</span>${
        p.nom}</button>`)}</div><p class="etiquette">Fond</p><div class="pan-fond"><button type="button" data-fond="clair" aria-pressed="${
      !nuit}">Clair</button><button type="button" data-fond="sombre" aria-pressed="${nuit}">Sombre</button></div><label class="etiquette" for="pan-echelle" id="pan-echelle-libelle">Taille du texte — ${
      echelle} %</label><input type="range" id="pan-echelle" min="85" max="125" step="5" value="${echelle}"><p class="etiquette">Raccourcis</p><ul class="pan-raccourcis"><li><kbd>Ctrl Z</kbd> annuler la dernière modification</li><li><kbd>Ctrl Y</kbd> rétablir</li><li><kbd>Échap</kbd> fermer le panneau ou le calendrier</li></ul>`;
  }

  // Les boutons « Fond » suivent le bouton de nuit de la barre du haut.
  function majFond() {
    const nuit = document.body.classList.contains('sombre');
    for (const b of document.querySelectorAll('#pan-affichage [data-fond]')) {
      b.setAttribute('aria-pressed', String((b.dataset.fond === 'sombre') === nuit));
    }
  }

  // --- Éditeur des étapes ---------------------------------------------------------------------------

  function rangCouleur(e, i) {
    const k = (Q.app.echeances || []).findIndex((x) => x.etape === e);
    return ((k >= 0 ? k : i) + 1) % 6;
  }

  function dateCalculee(e) {
    const x = (Q.app.echeances || []).find((y) => y.etape === e);
    return x ? Q.texteDate(x.date) : '—';
  }

  function teteBloc(e) {
    return html`<span class="pe-libelle">${e.libelle}</span><span class="pe-date">${dateCalculee(e)}${e.visible === false ? html` · masquée` : ''}</span>`;
  }

  function caseEditeur(champ, libelle, coche, aide) {
    return html`<label class="pe-case" title="${aide || ''}"><input type="checkbox" data-champ="${champ}"${
      coche ? html` checked` : ''}> ${libelle}${aide ? html` <small class="gris">${aide}</small>` : ''}</label>`;
  }

  function corpsBloc(e, i, etapes) {
    const epingle = !!e.dateFixee;
    const dis = epingle ? ' disabled' : '';
    const unites = (typeof UNITES !== 'undefined' ? UNITES : []).map(([v, l]) =>
      html`<option value="${v}"${v === e.unite ? html` selected` : ''}>${l}</option>`);
    const bases = [html`<option value="">Point de départ</option>`].concat(etapes.slice(0, i).map((b) =>
      html`<option value="${b.id}"${b.id === e.depuis ? html` selected` : ''}>${texte(b.libelle).slice(0, 44)}</option>`));
    const officiel = typeof Q.lienLegifrance === 'function' ? Q.lienLegifrance(e.texte) : null;
    return html`<div class="pe-corps"><label>Libellé <input type="text" data-champ="libelle" value="${e.libelle}"></label><div class="pe-ligne"><label>Délai <input type="number" data-champ="delai" value="${
      String(e.delai)}"${dis}></label><label>Unité <select data-champ="unite"${dis}>${unites}</select></label></div><label>À compter de <select data-champ="depuis"${
      dis}>${bases}</select></label><label>Date réelle (épinglée) <input type="date" data-champ="dateFixee" value="${
      e.dateFixee}"></label>${epingle ? html`<button type="button" data-pe="retablir-calcul">Rétablir le calcul</button>` : ''}<label>Fondement <input type="text" data-champ="texte" value="${
      e.texte}"></label>${officiel ? html`<a class="lf" href="${officiel}" target="_blank" rel="noopener noreferrer">Consulter sur Légifrance ↗</a>` : ''}<label>Note <textarea data-champ="note" rows="2" placeholder="Facultatif">${
      e.note}</textarea></label><label>Pièces et diligences — une par ligne <textarea data-champ="pieces" rows="4">${
      (e.pieces || []).join('\n')}</textarea></label><fieldset class="pe-nature"><legend>Nature</legend><label><input type="radio" name="nature-${
      e.id}" data-champ="nature" value="imperatif"${e.nature !== 'indicatif' ? html` checked` : ''}> Impératif</label><label><input type="radio" name="nature-${
      e.id}" data-champ="nature" value="indicatif"${e.nature === 'indicatif' ? html` checked` : ''}> Indicatif</label></fieldset>${
      caseEditeur('distance', 'Délai de distance', e.distance, "Majoration de l'art. 643 CPC lorsque la partie demeure hors métropole")}${
      caseEditeur('franc', 'Délai franc', e.franc, "Ni le jour de l'acte ni celui de l'échéance ne comptent")}${caseEditeur('reporteOuvrable', 'Report au jour ouvrable', e.reporteOuvrable !== false,
        "Art. 642 CPC : décaler l'échéance tombant un samedi, un dimanche ou un jour férié")}<label>Acte interruptif — le délai repart de cette date <input type="date" data-champ="interrompu" value="${
      e.interrompu}"></label>${e.interrompu ? html`<button type="button" data-pe="retirer-interruption">Retirer</button>` : ''}<p class="aide">Mise en demeure, assignation, reconnaissance de dette : art. 2240 et suivants du code civil. Le délai est recalculé en entier depuis cette date.</p>${
      caseEditeur('visible', 'Afficher', e.visible !== false)}${caseEditeur('exporte', 'Exporter', e.exporte !== false)}<div class="pe-boutons"><button type="button" data-pe="haut" title="Déplacer vers le haut" aria-label="Déplacer vers le haut"${
      i === 0 ? html` disabled` : ''}>↑</button><button type="button" data-pe="bas" title="Déplacer vers le bas" aria-label="Déplacer vers le bas"${
      i === etapes.length - 1 ? html` disabled` : ''}>↓</button><button type="button" data-pe="dupliquer">Dupliquer</button><button type="button" data-pe="supprimer">Supprimer</button></div></div>`;
  }

  function dessinerEtapes() {
    const zone = Q.$('pan-etapes');
    if (!zone || !Q.app.procedure) return;
    const etapes = Q.app.procedure.etapes;
    // Le champ qui avait le focus le retrouve après le redessin.
    const actif = document.activeElement;
    const avant = actif && zone.contains(actif) && actif.dataset.champ
      ? { id: actif.closest('.pe-bloc').dataset.id, champ: actif.dataset.champ, valeur: actif.value } : null;
    zone.innerHTML = html`${etapes.map((e, i) => {
      const ouvert = Q.app.vue.etapeOuverte === e.id;
      return html`<div class="pe-bloc${ouvert ? html` ouvert` : ''}${e.visible === false ? html` masquee` : ''}" data-id="${
        e.id}" style="--c:var(--pal-${rangCouleur(e, i) + 1})"><button type="button" class="pe-tete" aria-expanded="${
        ouvert}">${teteBloc(e)}</button>${ouvert ? corpsBloc(e, i, etapes) : ''}</div>`;
    })}<div class="pe-pied"><button type="button" data-pe="ajouter">+ Ajouter une étape</button><button type="button" data-pe="reinitialiser">Rétablir la procédure d'origine</button></div>`;
    if (avant) {
      const bloc = [...zone.querySelectorAll('.pe-bloc')].find((b) => b.dataset.id === avant.id);
      const champ = bloc && [...bloc.querySelectorAll('[data-champ]')].find((x) => x.dataset.champ === avant.champ &&
        (x.type !== 'radio' || x.value === avant.valeur));
      if (champ && !champ.disabled) champ.focus({ preventScroll: true });
    }
  }

  // Après un changement tapé : les dates recalculées, la frise, l'en-tête du bloc, la barre, l'agenda.
  function recalculLeger() {
    Q.app.echeances = Q.calculerEcheances(Q.app.procedure, Q.app.depart, Q.optionsCalcul(Q.app));
    Q.crochet('dessinerFrise');
    dessinerPieces();
    for (const bloc of document.querySelectorAll('#pan-etapes .pe-bloc')) {
      const etape = Q.app.procedure.etapes.find((x) => x.id === bloc.dataset.id);
      if (etape) bloc.querySelector('.pe-tete').innerHTML = html`${teteBloc(etape)}`;
    }
    majBarreActions();
    Q.crochet('majExportCalendrier');
    Q.crochet('synchroniserPortefeuille');
    Q.crochet('majMarque');
  }

  const AVANT_SNAPSHOT = new Set(['dateFixee', 'delai', 'unite', 'depuis']);
  const REDESSIN_COMPLET = new Set(['dateFixee', 'unite', 'depuis', 'visible', 'distance', 'franc', 'reporteOuvrable',
    'interrompu', 'nature']);

  function changerChamp(champ, e, ev) {
    const t = ev.target;
    let valeur;
    if (t.type === 'checkbox') valeur = t.checked;
    else if (champ === 'pieces') valeur = lignesPieces(t.value);
    else if (champ === 'dateFixee' || champ === 'interrompu') valeur = Q.jourDeCle(t.value) ? t.value : '';
    else valeur = t.value;
    if (AVANT_SNAPSHOT.has(champ)) Q.memoriser('délai modifié');
    e[champ] = valeur;
    if (REDESSIN_COMPLET.has(champ)) { Q.rafraichir(); return; }
    recalculLeger();
  }

  function actionEtape(action, e, i) {
    const etapes = Q.app.procedure.etapes;
    switch (action) {
      case 'retablir-calcul': Q.memoriser('date réelle retirée'); e.dateFixee = ''; Q.rafraichir(); break;
      case 'retirer-interruption': Q.memoriser('interruption retirée'); e.interrompu = ''; Q.rafraichir(); break;
      case 'haut': case 'bas': {
        const sens = action === 'haut' ? -1 : 1;
        const refus = refusDeplacement(etapes, i, sens);
        if (refus) { Q.bulle(refus); return; }
        Q.memoriser('étape déplacée');
        [etapes[i], etapes[i + sens]] = [etapes[i + sens], etapes[i]];
        Q.rafraichir();
        break;
      }
      case 'dupliquer': {
        Q.memoriser('étape dupliquée');
        const copie = etapeDupliquee(e, etapes);
        etapes.splice(i + 1, 0, copie);
        Q.app.vue.etapeOuverte = copie.id;
        Q.rafraichir();
        break;
      }
      case 'supprimer':
        Q.memoriser('suppression de « ' + texte(e.libelle).slice(0, 32) + ' »');
        Q.app.procedure.etapes = retirerEtape(etapes, e.id);
        Q.app.vue.etapeOuverte = null;
        Q.bulle('Étape supprimée.');
        Q.rafraichir();
        break;
      default: break;
    }
  }

  function ajouterEtape() {
    if (!Q.app.procedure) return;
    Q.memoriser('étape ajoutée');
    const e = nouvelleEtape(Q.app.procedure.etapes);
    Q.app.procedure.etapes.push(e);
    Q.app.vue.etapeOuverte = e.id;
    Q.rafraichir();
    Q.bulle('Étape ajoutée — complétez son délai et son fondement.');
  }

  function reinitialiserProcedure() {
    if (!Q.app.procedure) return false;
    const table = procedureParId(Q.app.procedure.id);
    if (!table) return false;
    const aPerdre = Q.app.procedure.etapes.some((e) => e.dateFixee || e.interrompu || e.visible === false || e.fait);
    if (aPerdre && !global.confirm('Rétablir « ' + Q.app.procedure.nom + ' » telle qu\'elle figure au référentiel ?\n\n' +
      'Vos dates épinglées, interruptions et étapes cochées seront effacées.\nCtrl+Z permettra d\'annuler.')) return false;
    Q.memoriser('procédure rétablie');
    Q.app.procedure = Q.copieProcedure(table);
    Q.app.reponses = {};
    Q.app.vue.etapeOuverte = null;
    Q.rafraichir();
    Q.bulle('Procédure rétablie — Ctrl+Z pour revenir en arrière.');
    return true;
  }

  function dupliquerDossier() {
    if (!Q.app.procedure) return;
    Q.memoriser('dossier dupliqué');
    for (const e of Q.app.procedure.etapes) { e.dateFixee = ''; e.fait = false; e.faitLe = ''; }
    const nom = texte(Q.app.dossier).trim();
    Q.app.dossier = nom ? nom + ' (copie)' : '';
    Q.app.carnet = '';
    Q.app.piecesCochees = new Set();
    Q.app.indexCourant = -1;
    Q.rafraichir();
    Q.crochet('montrerEcran', 'frise');
    ouvrirPanneau();
    Q.bulle('Dossier dupliqué — donnez-lui un nom ; corrections conservées, suivi remis à zéro.');
  }

  // --- Pied de résultat -----------------------------------------------------------------------------

  function majBandeauSuivi() {
    const zone = Q.$('progression');
    if (!zone || !Q.app.procedure) return;
    const b = texteBandeauSuivi(Q.app);
    zone.innerHTML = html`<div class="jauge" role="img" aria-label="${b.pct} % accompli"><span style="width:${
      b.pct}%"></span></div><p class="jauge-texte">${b.html}</p>`;
    Q.$('bt-decocher').disabled = b.faites === 0;
  }

  function majBarreActions() {
    const zone = Q.$('barre-actions');
    if (!zone) return;
    if (!Q.app.procedure) { zone.innerHTML = ''; return; }
    const modifie = Q.aDesModifications();
    zone.innerHTML = html`${texteBarreActions(Q.app, modifie, !!Q.app.repere)}`;
    if (modifie) Q.deposerSecours();
    Q.crochet('majExportCalendrier');
  }

  // --- Branchements ---------------------------------------------------------------------------------

  function ouvrirMenu() {
    const b = Q.$('bt-menu');
    if (b && Q.$('menu-export').hidden) b.click();
  }

  function installerPanneau() {
    if (typeof document === 'undefined' || !Q.$('panneau')) return;
    const p = Q.$('panneau');
    p.setAttribute('inert', '');
    Q.$('bt-fermer-panneau').addEventListener('click', fermerPanneau);
    Q.$('voile-panneau').addEventListener('click', fermerPanneau);
    // Le piège du clavier : Tab tourne dans le panneau tant qu'il est ouvert.
    document.addEventListener('keydown', (ev) => {
      if (ev.key !== 'Tab' || !panneauOuvert()) return;
      const liste = focalisables();
      if (!liste.length) return;
      const premier = liste[0], dernier = liste[liste.length - 1];
      if (!p.contains(document.activeElement)) { ev.preventDefault(); premier.focus(); return; }
      if (!ev.shiftKey && document.activeElement === dernier) { ev.preventDefault(); premier.focus(); }
      else if (ev.shiftKey && document.activeElement === premier) { ev.preventDefault(); dernier.focus(); }
    });
    Q.$('nom-dossier').addEventListener('input', (ev) => {
      Q.app.dossier = ev.target.value;
      majBarreActions();
      Q.crochet('synchroniserPortefeuille');
      Q.crochet('majMarque');
    });
    Q.$('carnet').addEventListener('input', (ev) => {
      Q.app.carnet = ev.target.value;
      majAideCarnet();
      majBarreActions();
      Q.crochet('synchroniserPortefeuille');
      Q.crochet('majMarque');
    });
    Q.$('pan-distance').addEventListener('change', (ev) => { Q.app.distance = Number(ev.target.value) || 0; Q.rafraichir(); });
    Q.$('pan-alsace').addEventListener('change', (ev) => { Q.app.alsace = ev.target.checked; Q.rafraichir(); });
    Q.$('pan-pieces').addEventListener('change', (ev) => {
      const k = ev.target.dataset.piecePanneau;
      if (k === undefined) return;
      if (ev.target.checked) Q.app.piecesCochees.add(k); else Q.app.piecesCochees.delete(k);
      dessinerPieces();
      Q.crochet('dessinerSuite');
      majBarreActions();
      Q.crochet('synchroniserPortefeuille');
      Q.crochet('majMarque');
    });
    Q.$('pan-pieces').addEventListener('click', (ev) => {
      if (ev.target.closest('[data-pan="copier-pieces"]')) Q.crochet('copierListePieces');
    });
    const affichage = Q.$('pan-affichage');
    affichage.addEventListener('click', (ev) => {
      const pal = ev.target.closest('[data-palette]');
      if (pal) {
        Q.app.vue.palette = pal.dataset.palette;
        Q.crochet('enregistrerPrefs');
        Q.crochet('appliquerPalette', Q.app.vue.palette);
        dessinerAffichage();
        if (Q.app.procedure && Q.app.depart) Q.rafraichir();
        return;
      }
      const fond = ev.target.closest('[data-fond]');
      if (fond) {
        document.body.classList.toggle('sombre', fond.dataset.fond === 'sombre');
        Q.crochet('enregistrerPrefs');
        Q.crochet('majBoutonNuit');
        majFond();
      }
    });
    affichage.addEventListener('input', (ev) => {
      if (ev.target.id !== 'pan-echelle') return;
      const n = Number(ev.target.value);
      if (Q.app.prefs) Q.app.prefs.echelle = n;
      Q.crochet('appliquerEchelle', n);
      Q.$('pan-echelle-libelle').textContent = 'Taille du texte — ' + n + ' %';
      Q.crochet('enregistrerPrefs');
    });
    const editeur = Q.$('pan-etapes');
    const etapeDuBloc = (cible) => {
      const bloc = cible.closest('.pe-bloc');
      if (!bloc || !Q.app.procedure) return null;
      const i = Q.app.procedure.etapes.findIndex((e) => e.id === bloc.dataset.id);
      return i >= 0 ? { e: Q.app.procedure.etapes[i], i } : null;
    };
    editeur.addEventListener('click', (ev) => {
      const pied = ev.target.closest('[data-pe="ajouter"], [data-pe="reinitialiser"]');
      if (pied) { if (pied.dataset.pe === 'ajouter') ajouterEtape(); else reinitialiserProcedure(); return; }
      const tete = ev.target.closest('.pe-tete');
      const s = etapeDuBloc(ev.target);
      if (!s) return;
      if (tete) {
        Q.app.vue.etapeOuverte = Q.app.vue.etapeOuverte === s.e.id ? null : s.e.id;
        dessinerEtapes();
        const bloc = [...editeur.querySelectorAll('.pe-bloc')].find((b) => b.dataset.id === s.e.id);
        if (bloc) bloc.querySelector('.pe-tete').focus({ preventScroll: true });
        return;
      }
      const b = ev.target.closest('[data-pe]');
      if (b && !b.disabled) actionEtape(b.dataset.pe, s.e, s.i);
    });
    // Textes et nombres à chaque frappe ; cases, listes et dates quand elles changent.
    const saisie = (ev) => {
      const t = ev.target;
      const champ = t.dataset && t.dataset.champ;
      if (!champ) return;
      const texteLibre = (t.tagName === 'INPUT' && (t.type === 'text' || t.type === 'number')) || t.tagName === 'TEXTAREA';
      if ((ev.type === 'input') !== texteLibre) return;
      const s = etapeDuBloc(t);
      if (s) changerChamp(champ, s.e, ev);
    };
    editeur.addEventListener('input', saisie);
    editeur.addEventListener('change', saisie);
    Q.$('barre-actions').addEventListener('click', (ev) => {
      if (ev.target.closest('[data-barre="menu"]')) { ev.stopPropagation(); ouvrirMenu(); }
    });
  }

  installerPanneau();

  Object.assign(Q, {
    LIBELLES_DISTANCE, statut, comptesSuivi, texteBarreActions, texteBandeauSuivi, refusDeplacement, retirerEtape,
    nouvelleEtape, etapeDupliquee, lignesPieces, ouvrirPanneau, fermerPanneau, panneauOuvert, dessinerPanneau,
    dessinerIdentite, dessinerCalcul, dessinerPieces, dessinerAffichage, dessinerEtapes, majFond, ajouterEtape,
    reinitialiserProcedure, dupliquerDossier, majBandeauSuivi, majBarreActions,
  });
})(typeof window !== 'undefined' ? window : globalThis);
