// pages/quantieme/ecran-resultat.js — l'écran de résultat : la carte « la date qui compte », le
// parcours étape par étape et ses explications, le guide de lecture ; rafraichir() recalcule le
// dossier ouvert et redessine tout ce qui en dépend.
// Publie (propriétés de window) : rafraichir, dessinerResultat, dessinerHero, dessinerSuite, etapeHTML,
// modifierChoix, ouvrirAvance, basculerFait, decocherTout, installerResultat.
// Attend : app.js, outils.js, calendrier.js, moteur.js, liens.js (refHTML), points.js, ecran-depart.js
// (questionsHTML, repondre, ouvrirCalendrier) ; à l'appel : memoriser, deposerSecours, majMarque,
// montrerEcran. Crochets facultatifs des autres parties de la page, appelés à chaque redessin quand
// ils existent : dessinerFrise (pose lesPoints), dessinerEtapes, dessinerPanneau, panneauOuvert,
// majMenuDossier, majBarreActions, majBandeauVerification, majBandeauSuivi, majLegende,
// construireRapport, synchroniserPortefeuille ; exporterICS, ouvrirPanneau, dessinerPieces.
(function (global) {
  'use strict';

  const majusculeInitiale = (t) => t.charAt(0).toUpperCase() + t.slice(1);
  const minusculeInitiale = (t) => t.charAt(0).toLowerCase() + t.slice(1);
  const cleSel = (p) => (p.depart ? 'depart' : p.etape.id);
  const aujourdhui = () => new Date();
  const enClair = (t) => {
    const termes = global.OrdalisTermes;
    return termes && typeof termes.enClair === 'function' ? termes.enClair(t, 3) : '';
  };
  const longue = (p) => dateLongue(p.date, !p.depart && heureVisible(app.procedure, p.etape));
  const joursTexte = (n) => n + ' jour' + (n > 1 ? 's' : '');

  function rafraichir() {
    if (!app.procedure || !app.depart) return;
    app.echeances = calculerEcheances(app.procedure, app.depart, optionsCalcul(app));
    const p = app.procedure;
    $('res-titre').innerHTML = html`${p.nom}<span class="point-acc">.</span>`;
    const dernier = app.echeances.length ? app.echeances[app.echeances.length - 1].date : app.depart;
    $('res-sous-titre').innerHTML = html`<span class="puce-famille fam-${familleDe(p)}">${p.matiere || p.juridiction}</span> · ${
      p.lieu || p.juridiction} · ${minusculeInitiale(p.declencheur || '')} du <b>${texteDate(app.depart)}</b>${
      p.avecHeure ? html` à <b>${texteHeure(app.depart)}</b>` : ''} · jusqu'au <b>${texteDate(dernier)}</b>`;
    // La frise imprimable pose lesPoints ; sans elle, la page les pose elle-même.
    if (typeof global.dessinerFrise === 'function') global.dessinerFrise();
    else global.lesPoints = pointsDuDossier(app);
    dessinerResultat();
    crochet('dessinerEtapes');
    if (crochet('panneauOuvert')) crochet('dessinerPanneau');
    crochet('majMenuDossier');
    crochet('majBarreActions');
    crochet('majBandeauVerification');
    crochet('majBandeauSuivi');
    crochet('majLegende');
    crochet('construireRapport');
    crochet('synchroniserPortefeuille');
    crochet('majMarque');
  }

  // --- Guide ------------------------------------------------------------------------------------

  let comptage = null;  // vues comptées dans ce chargement de page
  function dessinerGuide() {
    if (comptage === null) {
      comptage = (parseInt(lireStockage('quantieme_guide_vues'), 10) || 0) + 1;
      ecrireStockage('quantieme_guide_vues', String(comptage));
    }
    $('guide').hidden = lireStockage('quantieme_guide_vu') === '1' || comptage > 3;
  }

  function dessinerResultat() {
    dessinerGuide();
    dessinerHero();
    dessinerSuite();
  }

  // --- La carte -----------------------------------------------------------------------------

  function dessinerHero() {
    const hero = $('hero');
    const h = pointHero(app, aujourdhui());
    hero.className = 'hero';
    if (h && h.casAPreciser) {
      hero.innerHTML = html`<p class="hero-petit">Votre prochaine date</p><h2 class="hero-titre" tabindex="-1">Vos dates dépendent de vos réponses</h2><p>Cette procédure prévoit plusieurs cas. Répondez aux questions juste en dessous : cette carte affichera alors votre prochaine date.</p><div class="hero-actions"><button type="button" class="primaire" data-action="repondre">Répondre aux questions</button></div>`;
      return;
    }
    if (!h) {
      const reste = app.procedure.etapes.some((e) => !e.fait);
      hero.innerHTML = html`<p class="hero-petit">Tout est à jour</p><h2 class="hero-titre" tabindex="-1">${
        reste ? html`Aucune date limite ne reste à respecter` : html`Toutes les étapes sont accomplies`}</h2>`;
      return;
    }
    const n = joursJusque(h.date, aujourdhui());
    const retard = n < 0;
    const limite = estLimite(h);
    const genre = genreDe(h);
    const niveau = niveauUrgence(n);
    if (niveau) hero.classList.add('urg-' + niveau);
    let petit;
    if (retard) petit = limite ? 'Date limite dépassée' : 'Date estimée dépassée';
    else if (limite) petit = 'Votre prochaine date limite';
    else {
      petit = { plancher: 'Votre prochaine étape, pas avant le', autorite: 'Prochaine décision attendue',
        tiers: "Prochain délai d'un tiers, à surveiller", autre: "Prochain délai de l'autre partie, à surveiller" }[genre] ||
        'Votre prochaine date (estimée)';
    }
    const e = h.etape;
    const cas = casTexte(h, app);
    const clair = enClair(e.libelle + ' ' + (e.note || ''));
    const m = Math.abs(n);
    let reste;
    if (retard) reste = 'Elle est passée depuis ' + joursTexte(m) + '.';
    else if (n === 0) reste = "C'est aujourd'hui.";
    else if (n === 1) reste = "C'est demain.";
    else if (limite) reste = 'Il vous reste ' + n + ' jours.';
    else reste = 'Dans ' + n + ' jours.';
    const suite = retard && limite ? "Si l'étape est faite, indiquez-le ci-dessous ; sinon, vérifiez sans attendre ce qui reste possible."
      : natureAide(h, app);
    const morceaux = [
      html`<p class="hero-petit${retard ? html` alerte` : ''}">${petit}</p>`,
      html`<p class="hero-date" tabindex="-1">${longue(h)}</p>`,
      html`<h2 class="hero-titre" tabindex="-1">${e.libelle}</h2>`,
    ];
    if (cas) morceaux.push(html`<p class="cas">${cas}</p>`);
    if (clair) morceaux.push(html`<p class="en-clair">En clair · ${clair}</p>`);
    morceaux.push(html`<p class="hero-reste"><b class="reste">${reste}</b> ${suite}</p>`);
    const avant = provisoireAvant(h, app, aujourdhui());
    if (avant) {
      const dep = departProvisoire(avant, app);
      morceaux.push(html`<p class="provisoire"><b>Avant, peut-être</b> : ${longue(avant).toLowerCase()}, « ${
        avant.libelle} ». Cette date est provisoire : elle part de « ${dep.libelle} », dont la date n'est qu'estimée.</p>`);
    }
    const propre = departProvisoire(h, app);
    if (propre) {
      morceaux.push(html`<p class="provisoire"><b>Date provisoire</b> : elle part de « ${propre.libelle} », dont la date n'est qu'estimée. Saisissez la vraie date dès que vous la connaissez.</p>`);
    }
    morceaux.push(html`<p class="pourquoi"><b>Pourquoi cette date ?</b> ${calculEtFondement(h, app)} ${
      refHTML(e.texte)}</p>`);
    morceaux.push(html`<p class="calcule">Calculé à partir du ${dateCourte(app.depart)} (${minusculeInitiale(app.procedure.declencheur || '')}) · <button type="button" class="lien-bouton" data-action="modifier-date">Modifier la date</button></p>`);
    morceaux.push(barre(h, retard));
    const actions = [];
    if (typeof global.exporterICS === 'function') actions.push(html`<button type="button" data-action="ics">Ajouter ces dates à mon agenda</button>`);
    actions.push(html`<button type="button" class="primaire" data-action="fait" data-cle="${e.id}">J'ai fait cette étape</button>`);
    if ((e.pieces && e.pieces.length) || e.note) {
      actions.push(html`<button type="button" data-action="preparer" data-cle="${e.id}">Ce qu'il faut préparer</button>`);
    }
    morceaux.push(html`<div class="hero-actions">${actions}</div>`);
    hero.innerHTML = html`${morceaux}`;
  }

  function barre(h, retard) {
    const jour = 86400000;
    const auj = minuit(aujourdhui());
    const futur = minuit(app.depart) > auj;
    const debut = futur ? auj : minuit(app.depart);
    const total = Math.max(1, Math.round((minuit(h.date) - debut) / jour));
    const ecoule = Math.min(total, Math.max(0, Math.round((auj - debut) / jour)));
    const pct = retard ? 100 : Math.max(2, Math.round(ecoule / total * 100));
    let milieu = '';
    if (!retard) {
      milieu = futur ? 'départ dans ' + Math.round((minuit(app.depart) - auj) / jour) + ' j'
        : "aujourd'hui : jour " + ecoule + ' sur ' + total;
    }
    return html`<div class="progres" role="img" aria-label="${ecoule} jours écoulés sur ${total}"><span style="width:${
      pct}%"></span></div><div class="progres-reperes"><span>${dateCourte(app.depart)} · départ</span><span>${
      milieu}</span><span>${dateCourte(h.date)}</span></div>`;
  }

  // --- Le parcours ---------------------------------------------------------------------------------

  function dessinerSuite() {
    const auj = minuit(aujourdhui()).getTime();
    const hero = pointHero(app, aujourdhui());
    const heroCle = hero && hero.etape ? hero.etape.id : '';
    const depart = (global.lesPoints || []).find((p) => p.depart);
    const points = echeancesTriees(global.lesPoints);
    const attente = points.filter((p) => enAttenteDuCas(p, app));
    const actifs = points.filter((p) => !enAttenteDuCas(p, app));
    const passe = (p) => minuit(p.date).getTime() < auj;
    const enRetard = actifs.filter((p) => !p.fait && passe(p) && estLimite(p));
    const aVenir = actifs.filter((p) => !p.fait && !passe(p));
    const faites = actifs.filter((p) => p.fait || (passe(p) && !estLimite(p))).sort((a, b) => b.date - a.date);
    const departFutur = depart && minuit(depart.date).getTime() > auj;
    const blocs = [questionsHTML(false), html`<h2 class="suite-titre">Votre parcours, étape par étape</h2>`];
    if (attente.length) {
      const un = attente.length === 1;
      blocs.push(html`<p class="attente">${attente.length}${un ? html` étape dépend` : html` étapes dépendent`} de votre cas : ${
        un ? html`elle apparaîtra` : html`elles apparaîtront`} dès que vous aurez répondu à « Précisez votre cas », juste au-dessus.</p>`);
    }
    const liste = [];
    if (departFutur) liste.push(etapeHTML(depart, 0, false));
    let num = 1;
    if (enRetard.length) {
      liste.push(html`<li class="separateur">Dates dépassées — à traiter en priorité</li>`);
      for (const p of enRetard) liste.push(etapeHTML(p, num++, cleSel(p) === heroCle));
      if (aVenir.length) liste.push(html`<li class="separateur">À venir</li>`);
    }
    for (const p of aVenir) liste.push(etapeHTML(p, num++, cleSel(p) === heroCle));
    if (!enRetard.length && !aVenir.length && !attente.length) blocs.push(html`<p class="rien">Rien à faire pour le moment.</p>`);
    if (liste.length) blocs.push(html`<ol class="parcours">${liste}</ol>`);
    const replie = faites.map((p) => etapeHTML(p, 0, false));
    if (depart && !departFutur) replie.push(etapeHTML(depart, 0, false));
    if (replie.length) {
      blocs.push(html`<details class="faites"${app.vue.faitesOuvert ? html` open` : ''}><summary>Déjà passé ou fait (${
        replie.length})</summary><ol class="parcours">${replie}</ol></details>`);
    }
    $('suite').innerHTML = html`${blocs}`;
  }

  function etapeHTML(point, num, hero) {
    const auj = aujourdhui();
    const k = cleSel(point);
    const ouverte = app.vue.ouverte === k;
    const n = joursJusque(point.date, auj);
    const limite = estLimite(point);
    let etat, marque;
    if (point.depart) { etat = 'depart'; marque = '⚑'; }
    else if (point.fait) { etat = 'fait'; marque = '✓'; }
    else if (n < 0 && limite) { etat = 'retard'; marque = String(num); }
    else if (n < 0) { etat = 'estimee'; marque = '–'; }
    else { etat = hero ? 'maintenant' : limite ? 'limite' : 'estimee'; marque = String(num); }
    let quand;
    if (point.depart) quand = 'Point de départ · ' + dateCourte(point.date);
    else if (point.fait) {
      const le = jourDeCle(point.etape.faitLe);
      quand = dateCourte(point.date) + ' · fait' + (le ? ' le ' + dateCourte(le) : '');
    } else if (n < 0 && !limite) quand = dateCourte(point.date) + ' · passée depuis ' + joursTexte(-n);
    else if (limite) quand = html`${dateCourte(point.date)} · <span class="urg-${niveauUrgence(n) || 'aucune'}">${
      phraseDelai(n)}</span>`;
    else quand = dateCourte(point.date) + ' · ' + phraseDelai(n);
    const tete = [html`<span class="rond" aria-hidden="true">${marque}</span>`, html`<span class="etape-quand">${
      quand}</span>`,
      html`<span class="etape-libelle">${point.libelle}</span>`];
    if (!point.depart) {
      tete.push(html`<span class="tag tag-${genreDe(point)}" title="${natureAide(point, app)}">${natureTexte(point)}</span>`);
      const cas = casTexte(point, app);
      if (cas) tete.push(html`<span class="cas">${cas}</span>`);
    }
    let corps = '';
    if (ouverte) corps = point.depart ? corpsDepart() : corpsEtape(point);
    return html`<li class="etape etat-${etat}" data-cle="${k}"><button type="button" class="etape-tete" aria-expanded="${
      ouverte}">${tete}</button>${corps}</li>`;
  }

  function corpsDepart() {
    return html`<div class="etape-corps"><p>Tous les délais se comptent à partir de cette date. Si elle est fausse, tout le parcours est faux : corrigez-la.</p><button type="button" data-action="modifier-date">Modifier la date de départ</button></div>`;
  }

  function corpsEtape(point) {
    const e = point.etape;
    const k = e.id;
    const h = [];
    const clair = enClair(e.libelle + ' ' + (e.note || '')).replace(/<\/?b>/g, '');
    if (clair) h.push(html`<p><b>En clair.</b> ${clair}</p>`);
    h.push(html`<p><b>Pourquoi cette date ?</b> ${calculEtFondement(point, app)} ${refHTML(e.texte)}${e.franc ? html` <span class="badge" title="Ni le jour de l'acte ni celui de l'échéance ne comptent">franc</span>` : ''}</p>`);
    if (e.note) h.push(html`<p><b>À savoir.</b> ${e.note}</p>`);
    if (e.pieces && e.pieces.length) {
      h.push(html`<div class="pieces"><p><b>À préparer</b> — cochez ce que vous avez déjà :</p>${e.pieces.map((piece, i) => {
        const cleP = e.id + '|' + i;
        return html`<label class="piece"><input type="checkbox" data-piece="${cleP}"${app.piecesCochees.has(cleP) ? html` checked` : ''}> ${
          piece}</label>`;
      })}</div>`);
    }
    h.push(html`<button type="button" data-action="fait" data-cle="${k}">${e.fait ? html`Remettre « à faire »` : html`J'ai fait cette étape`}</button>`);
    h.push(html`<div class="date-reelle-bloc"><p><b>Cette date est différente dans mon dossier ?</b></p><p class="aide">Saisissez la date réelle (par exemple, le jour où l'acte a vraiment été signifié) : les dates qui en dépendent sont recalculées.</p><input type="date" class="date-reelle" data-cle="${
      k}" value="${e.dateFixee}" aria-label="Date réelle de l'étape">${e.dateFixee ? html` <button type="button" data-action="revenir" data-cle="${k}">Revenir au calcul</button>` : ''}</div>`);
    if (typeof global.ouvrirPanneau === 'function') {
      h.push(html`<button type="button" class="petit" data-action="avance" data-cle="${k}">Modifier le calcul de cette étape (avancé)</button>`);
    }
    return html`<div class="etape-corps">${h}</div>`;
  }

  // --- Actions --------------------------------------------------------------------------------

  const etapeDe = (id) => (app.procedure ? app.procedure.etapes.find((e) => e.id === id) : null);

  function modifierChoix(ouvrirDate) {
    montrerEcran('accueil');
    if (!ouvrirDate) { global.scrollTo(0, 0); return; }
    ouvrirCalendrier();
    $('calendrier').scrollIntoView({ block: 'nearest' });
  }

  function ouvrirAvance(etape) {
    if (!etape) return;
    app.vue.etapeOuverte = etape.id;
    crochet('ouvrirPanneau', 'avance');
    crochet('dessinerEtapes');
  }

  function basculerFait(etape) {
    if (!etape) return;
    memoriser(etape.fait ? 'étape rétablie en « à faire »' : 'étape accomplie');
    etape.fait = !etape.fait;
    etape.faitLe = etape.fait ? cle(aujourdhui()) : '';
    rafraichir();
    bulle(etape.fait ? "Étape notée comme faite. Elle est gardée avec le dossier quand vous l'enregistrez." : 'Étape remise « à faire ».');
  }

  function decocherTout() {
    if (!app.procedure) return;
    memoriser('suivi décoché');
    for (const e of app.procedure.etapes) { e.fait = false; e.faitLe = ''; }
    rafraichir();
    bulle('Toutes les étapes ont été décochées.');
  }

  function ouvrirLigne(k, focaliser) {
    app.vue.ouverte = k;
    dessinerSuite();
    const li = [...$('suite').querySelectorAll('.etape')].find((x) => x.dataset.cle === k);
    if (li) {
      li.scrollIntoView({ block: 'start' });
      if (focaliser) li.querySelector('.etape-tete').focus({ preventScroll: true });
    }
  }

  function clic(ev) {
    const opt = ev.target.closest('#suite .opt');
    if (opt) { repondre(opt, false); return; }
    const tete = ev.target.closest('.etape-tete');
    if (tete) {
      const k = tete.parentElement.dataset.cle;
      app.vue.ouverte = app.vue.ouverte === k ? '' : k;
      dessinerSuite();
      const li = [...$('suite').querySelectorAll('.etape')].find((x) => x.dataset.cle === k);
      if (li) li.querySelector('.etape-tete').focus({ preventScroll: true });
      return;
    }
    const b = ev.target.closest('[data-action]');
    if (!b || !$('resultat').contains(b)) return;
    const etape = etapeDe(b.dataset.cle);
    switch (b.dataset.action) {
      case 'repondre': {
        const q = $('suite').querySelector('.questions');
        if (q) { q.scrollIntoView({ block: 'start' }); const o = q.querySelector('.opt'); if (o) o.focus({ preventScroll: true }); }
        break;
      }
      case 'modifier-date': modifierChoix(true); break;
      case 'ics': crochet('exporterICS'); break;
      case 'fait':
        if (etape) { app.vue.ouverte = etape.id; basculerFait(etape); }
        break;
      case 'preparer': if (etape) ouvrirLigne(etape.id, true); break;
      case 'revenir':
        if (etape) { memoriser('date réelle retirée'); etape.dateFixee = ''; rafraichir(); }
        break;
      case 'avance': ouvrirAvance(etape); break;
      default: break;
    }
  }

  function changement(ev) {
    const t = ev.target;
    if (t.classList.contains('date-reelle')) {
      const etape = etapeDe(t.dataset.cle);
      if (!etape) return;
      const v = jourDeCle(t.value) ? t.value : '';
      memoriser('date réelle saisie');
      etape.dateFixee = v;
      app.vue.ouverte = etape.id;
      rafraichir();
      if (v) bulle('Date enregistrée : les dates qui en dépendent sont recalculées.');
      return;
    }
    if (t.dataset.piece !== undefined) {
      if (t.checked) app.piecesCochees.add(t.dataset.piece); else app.piecesCochees.delete(t.dataset.piece);
      crochet('majBarreActions');
      if (crochet('panneauOuvert')) crochet('dessinerPieces');
      crochet('majMarque');
    }
  }

  function installerResultat() {
    $('resultat').addEventListener('click', clic);
    $('resultat').addEventListener('change', changement);
    $('suite').addEventListener('toggle', (ev) => {
      if (ev.target.classList && ev.target.classList.contains('faites')) app.vue.faitesOuvert = ev.target.open;
    }, true);
    $('bt-changer').addEventListener('click', () => modifierChoix(false));
    $('bt-guide-masquer').addEventListener('click', () => { ecrireStockage('quantieme_guide_vu', '1'); $('guide').hidden = true; });
    $('bt-mode-emploi').addEventListener('click', () => {
      ecrireStockage('quantieme_guide_vu', '0');
      $('guide').hidden = false;
      $('guide').scrollIntoView({ block: 'center' });
    });
    $('bt-decocher').addEventListener('click', () => global.decocherTout());
  }

  Object.assign(global, {
    rafraichir, dessinerResultat, dessinerHero, dessinerSuite, etapeHTML, modifierChoix, ouvrirAvance, basculerFait,
    decocherTout, installerResultat,
  });
})(typeof window !== 'undefined' ? window : globalThis);
