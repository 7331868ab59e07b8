// pages/quantieme/ecran-resultat.js — l'écran de résultat : la carte « la date qui compte », le
// parcours étape par étape et ses explications, le guide de lecture ; rafraichir() recalcule le
// dossier ouvert et redessine tout ce qui en dépend.
// Publie (dans window.Quantieme) : rafraichir, dessinerResultat, dessinerHero, dessinerSuite, etapeHTML,
// modifierChoix, ouvrirAvance, basculerFait, decocherTout, installerResultat.
// Attend : app.js, outils.js, calendrier.js, moteur.js, liens.js (refHTML), points.js, ecran-depart.js
// (questionsHTML, repondre, ouvrirCalendrier) ; à l'appel : memoriser, deposerSecours, majMarque,
// montrerEcran. Crochets facultatifs des autres parties de la page, appelés à chaque redessin quand
// ils existent : dessinerFrise (pose lesPoints), dessinerEtapes, dessinerPanneau, panneauOuvert,
// majMenuDossier, majBarreActions, majBandeauVerification, majBandeauSuivi, majLegende,
// construireRapport, synchroniserPortefeuille ; exporterICS, ouvrirPanneau, dessinerPieces.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const minusculeInitiale = (t) => t.charAt(0).toLowerCase() + t.slice(1);
  const cleSel = (p) => (p.depart ? 'depart' : p.etape.id);
  const aujourdhui = () => new Date();
  const enClair = (t) => {
    const termes = global.OrdalisTermes;
    return termes && typeof termes.enClair === 'function' ? termes.enClair(t, 3) : '';
  };
  // Le glossaire rend ses termes entre <b> et </b> : seul ce gras est rebâti, le reste est échappé.
  const enClairHTML = (t) => {
    const texte = enClair(t);
    return texte ? html`${texte.split(/<\/?b>/).map((m, i) => (i % 2 ? html`<b>${m}</b>` : m))}` : null;
  };
  const longue = (p) => Q.dateLongue(p.date, !p.depart && Q.heureVisible(Q.app.procedure, p.etape));
  const joursTexte = (n) => n + ' jour' + (n > 1 ? 's' : '');

  function rafraichir() {
    if (!Q.app.procedure || !Q.app.depart) return;
    Q.app.echeances = Q.calculerEcheances(Q.app.procedure, Q.app.depart, Q.optionsCalcul(Q.app));
    const p = Q.app.procedure;
    Q.$('res-titre').innerHTML = html`${p.nom}<span class="point-acc">.</span>`;
    const dernier = Q.app.echeances.length ? Q.app.echeances[Q.app.echeances.length - 1].date : Q.app.depart;
    Q.$('res-sous-titre').innerHTML = html`<span class="puce-famille fam-${Q.familleDe(p)}">${p.matiere || p.juridiction}</span> · ${
      p.lieu || p.juridiction} · ${minusculeInitiale(p.declencheur || '')} du <b>${Q.texteDate(Q.app.depart)}</b>${
      p.avecHeure ? html` à <b>${Q.texteHeure(Q.app.depart)}</b>` : ''} · jusqu'au <b>${Q.texteDate(dernier)}</b>`;
    // La frise imprimable pose lesPoints ; sans elle, la page les pose elle-même.
    if (typeof Q.dessinerFrise === 'function') Q.dessinerFrise();
    else Q.lesPoints = Q.pointsDuDossier(Q.app);
    dessinerResultat();
    Q.crochet('dessinerEtapes');
    if (Q.crochet('panneauOuvert')) Q.crochet('dessinerPanneau');
    Q.crochet('majMenuDossier');
    Q.crochet('majBarreActions');
    Q.crochet('majBandeauVerification');
    Q.crochet('majBandeauSuivi');
    Q.crochet('majLegende');
    Q.crochet('construireRapport');
    Q.crochet('synchroniserPortefeuille');
    Q.crochet('majMarque');
  }

  // --- Guide ------------------------------------------------------------------------------------

  let comptage = null;  // vues comptées dans ce chargement de page
  function dessinerGuide() {
    if (comptage === null) {
      comptage = (parseInt(Q.lireStockage('quantieme_guide_vues'), 10) || 0) + 1;
      Q.ecrireStockage('quantieme_guide_vues', String(comptage));
    }
    Q.$('guide').hidden = Q.lireStockage('quantieme_guide_vu') === '1' || comptage > 3;
  }

  function dessinerResultat() {
    dessinerGuide();
    dessinerHero();
    dessinerSuite();
  }

  // --- La carte -----------------------------------------------------------------------------

  function dessinerHero() {
    const hero = Q.$('hero');
    const h = Q.pointHero(Q.app, aujourdhui());
    hero.className = 'hero';
    if (h && h.casAPreciser) {
      hero.innerHTML = html`<p class="hero-petit">Votre prochaine date</p><h2 class="hero-titre" tabindex="-1">Vos dates dépendent de vos réponses</h2><p>Cette procédure prévoit plusieurs cas. Répondez aux questions juste en dessous : cette carte affichera alors votre prochaine date.</p><div class="hero-actions"><button type="button" class="primaire" data-action="repondre">Répondre aux questions</button></div>`;
      return;
    }
    if (!h) {
      const reste = Q.app.procedure.etapes.some((e) => !e.fait);
      hero.innerHTML = html`<p class="hero-petit">Tout est à jour</p><h2 class="hero-titre" tabindex="-1">${
        reste ? html`Aucune date limite ne reste à respecter` : html`Toutes les étapes sont accomplies`}</h2>`;
      return;
    }
    const n = Q.joursJusque(h.date, aujourdhui());
    const retard = n < 0;
    const limite = Q.estLimite(h);
    const genre = Q.genreDe(h);
    const niveau = Q.niveauUrgence(n);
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
    const cas = Q.casTexte(h, Q.app);
    const clair = enClairHTML(e.libelle + ' ' + (e.note || ''));
    const m = Math.abs(n);
    let reste;
    if (retard) reste = 'Elle est passée depuis ' + joursTexte(m) + '.';
    else if (n === 0) reste = "C'est aujourd'hui.";
    else if (n === 1) reste = "C'est demain.";
    else if (limite) reste = 'Il vous reste ' + n + ' jours.';
    else reste = 'Dans ' + n + ' jours.';
    const suite = retard && limite ? "Si l'étape est faite, indiquez-le ci-dessous ; sinon, vérifiez sans attendre ce qui reste possible."
      : Q.natureAide(h, Q.app);
    const morceaux = [
      html`<p class="hero-petit${retard ? html` alerte` : ''}">${petit}</p>`,
      html`<p class="hero-date" tabindex="-1">${longue(h)}</p>`,
      html`<h2 class="hero-titre" tabindex="-1">${e.libelle}</h2>`,
    ];
    if (cas) morceaux.push(html`<p class="cas">${cas}</p>`);
    if (clair) morceaux.push(html`<p class="en-clair">En clair · ${clair}</p>`);
    morceaux.push(html`<p class="hero-reste"><b class="reste">${reste}</b> ${suite}</p>`);
    const avant = Q.provisoireAvant(h, Q.app, aujourdhui());
    if (avant) {
      const dep = Q.departProvisoire(avant, Q.app);
      morceaux.push(html`<p class="provisoire"><b>Avant, peut-être</b> : ${longue(avant).toLowerCase()}, « ${
        avant.libelle} ». Cette date est provisoire : elle part de « ${dep.libelle} », dont la date n'est qu'estimée.</p>`);
    }
    const propre = Q.departProvisoire(h, Q.app);
    if (propre) {
      morceaux.push(html`<p class="provisoire"><b>Date provisoire</b> : elle part de « ${propre.libelle} », dont la date n'est qu'estimée. Saisissez la vraie date dès que vous la connaissez.</p>`);
    }
    morceaux.push(html`<p class="pourquoi"><b>Pourquoi cette date ?</b> ${Q.calculEtFondement(h, Q.app)} ${
      Q.refHTML(e.texte)}</p>`);
    morceaux.push(html`<p class="calcule">Calculé à partir du ${Q.dateCourte(Q.app.depart)} (${minusculeInitiale(Q.app.procedure.declencheur || '')}) · <button type="button" class="lien-bouton" data-action="modifier-date">Modifier la date</button></p>`);
    morceaux.push(barre(h, retard));
    const actions = [];
    if (typeof Q.exporterICS === 'function') actions.push(html`<button type="button" data-action="ics">Ajouter ces dates à mon agenda</button>`);
    actions.push(html`<button type="button" class="primaire" data-action="fait" data-cle="${e.id}">J'ai fait cette étape</button>`);
    if ((e.pieces && e.pieces.length) || e.note) {
      actions.push(html`<button type="button" data-action="preparer" data-cle="${e.id}">Ce qu'il faut préparer</button>`);
    }
    morceaux.push(html`<div class="hero-actions">${actions}</div>`);
    hero.innerHTML = html`${morceaux}`;
  }

  function barre(h, retard) {
    const jour = 86400000;
    const auj = Q.minuit(aujourdhui());
    const futur = Q.minuit(Q.app.depart) > auj;
    const debut = futur ? auj : Q.minuit(Q.app.depart);
    const total = Math.max(1, Math.round((Q.minuit(h.date) - debut) / jour));
    const ecoule = Math.min(total, Math.max(0, Math.round((auj - debut) / jour)));
    const pct = retard ? 100 : Math.max(2, Math.round(ecoule / total * 100));
    let milieu = '';
    if (!retard) {
      milieu = futur ? 'départ dans ' + Math.round((Q.minuit(Q.app.depart) - auj) / jour) + ' j'
        : "aujourd'hui : jour " + ecoule + ' sur ' + total;
    }
    return html`<div class="progres" role="img" aria-label="${ecoule} jours écoulés sur ${total}"><span style="width:${
      pct}%"></span></div><div class="progres-reperes"><span>${Q.dateCourte(Q.app.depart)} · départ</span><span>${
      milieu}</span><span>${Q.dateCourte(h.date)}</span></div>`;
  }

  // --- Le parcours ---------------------------------------------------------------------------------

  function dessinerSuite() {
    const auj = Q.minuit(aujourdhui()).getTime();
    const hero = Q.pointHero(Q.app, aujourdhui());
    const heroCle = hero && hero.etape ? hero.etape.id : '';
    const depart = (Q.lesPoints || []).find((p) => p.depart);
    const points = Q.echeancesTriees(Q.lesPoints);
    const attente = points.filter((p) => Q.enAttenteDuCas(p, Q.app));
    const actifs = points.filter((p) => !Q.enAttenteDuCas(p, Q.app));
    const passe = (p) => Q.minuit(p.date).getTime() < auj;
    const enRetard = actifs.filter((p) => !p.fait && passe(p) && Q.estLimite(p));
    const aVenir = actifs.filter((p) => !p.fait && !passe(p));
    const faites = actifs.filter((p) => p.fait || (passe(p) && !Q.estLimite(p))).sort((a, b) => b.date - a.date);
    const departFutur = depart && Q.minuit(depart.date).getTime() > auj;
    const blocs = [Q.questionsHTML(false), html`<h2 class="suite-titre">Votre parcours, étape par étape</h2>`];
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
      blocs.push(html`<details class="faites"${Q.app.vue.faitesOuvert ? html` open` : ''}><summary>Déjà passé ou fait (${
        replie.length})</summary><ol class="parcours">${replie}</ol></details>`);
    }
    Q.$('suite').innerHTML = html`${blocs}`;
  }

  function etapeHTML(point, num, hero) {
    const auj = aujourdhui();
    const k = cleSel(point);
    const ouverte = Q.app.vue.ouverte === k;
    const n = Q.joursJusque(point.date, auj);
    const limite = Q.estLimite(point);
    let etat, marque;
    if (point.depart) { etat = 'depart'; marque = '⚑'; }
    else if (point.fait) { etat = 'fait'; marque = '✓'; }
    else if (n < 0 && limite) { etat = 'retard'; marque = String(num); }
    else if (n < 0) { etat = 'estimee'; marque = '–'; }
    else { etat = hero ? 'maintenant' : limite ? 'limite' : 'estimee'; marque = String(num); }
    let quand;
    if (point.depart) quand = 'Point de départ · ' + Q.dateCourte(point.date);
    else if (point.fait) {
      const le = Q.jourDeCle(point.etape.faitLe);
      quand = Q.dateCourte(point.date) + ' · fait' + (le ? ' le ' + Q.dateCourte(le) : '');
    } else if (n < 0 && !limite) quand = Q.dateCourte(point.date) + ' · passée depuis ' + joursTexte(-n);
    else if (limite) quand = html`${Q.dateCourte(point.date)} · <span class="urg-${Q.niveauUrgence(n) || 'aucune'}">${
      Q.phraseDelai(n)}</span>`;
    else quand = Q.dateCourte(point.date) + ' · ' + Q.phraseDelai(n);
    const tete = [html`<span class="rond" aria-hidden="true">${marque}</span>`, html`<span class="etape-quand">${
      quand}</span>`,
      html`<span class="etape-libelle">${point.libelle}</span>`];
    if (!point.depart) {
      tete.push(html`<span class="tag tag-${Q.genreDe(point)}" title="${Q.natureAide(point, Q.app)}">${Q.natureTexte(point)}</span>`);
      const cas = Q.casTexte(point, Q.app);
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
    h.push(html`<p><b>Pourquoi cette date ?</b> ${Q.calculEtFondement(point, Q.app)} ${Q.refHTML(e.texte)}${e.franc ? html` <span class="badge" title="Ni le jour de l'acte ni celui de l'échéance ne comptent">franc</span>` : ''}</p>`);
    if (e.note) h.push(html`<p><b>À savoir.</b> ${e.note}</p>`);
    if (e.pieces && e.pieces.length) {
      h.push(html`<div class="pieces"><p><b>À préparer</b> — cochez ce que vous avez déjà :</p>${e.pieces.map((piece, i) => {
        const cleP = e.id + '|' + i;
        return html`<label class="piece"><input type="checkbox" data-piece="${cleP}"${Q.app.piecesCochees.has(cleP) ? html` checked` : ''}> ${
          piece}</label>`;
      })}</div>`);
    }
    h.push(html`<button type="button" data-action="fait" data-cle="${k}">${e.fait ? html`Remettre « à faire »` : html`J'ai fait cette étape`}</button>`);
    h.push(html`<div class="date-reelle-bloc"><p><b>Cette date est différente dans mon dossier ?</b></p><p class="aide">Saisissez la date réelle (par exemple, le jour où l'acte a vraiment été signifié) : les dates qui en dépendent sont recalculées.</p><input type="date" class="date-reelle" data-cle="${
      k}" value="${e.dateFixee}" aria-label="Date réelle de l'étape">${e.dateFixee ? html` <button type="button" data-action="revenir" data-cle="${k}">Revenir au calcul</button>` : ''}</div>`);
    if (typeof Q.ouvrirPanneau === 'function') {
      h.push(html`<button type="button" class="petit" data-action="avance" data-cle="${k}">Modifier le calcul de cette étape (avancé)</button>`);
    }
    return html`<div class="etape-corps">${h}</div>`;
  }

  // --- Actions --------------------------------------------------------------------------------

  const etapeDe = (id) => (Q.app.procedure ? Q.app.procedure.etapes.find((e) => e.id === id) : null);

  function modifierChoix(ouvrirDate) {
    Q.montrerEcran('accueil');
    if (!ouvrirDate) { global.scrollTo(0, 0); return; }
    Q.ouvrirCalendrier();
    Q.$('calendrier').scrollIntoView({ block: 'nearest' });
  }

  function ouvrirAvance(etape) {
    if (!etape) return;
    Q.app.vue.etapeOuverte = etape.id;
    Q.crochet('ouvrirPanneau', 'avance');
    Q.crochet('dessinerEtapes');
  }

  function basculerFait(etape) {
    if (!etape) return;
    Q.memoriser(etape.fait ? 'étape rétablie en « à faire »' : 'étape accomplie');
    etape.fait = !etape.fait;
    etape.faitLe = etape.fait ? Q.cle(aujourdhui()) : '';
    rafraichir();
    Q.bulle(etape.fait ? "Étape notée comme faite. Elle est gardée avec le dossier quand vous l'enregistrez." : 'Étape remise « à faire ».');
  }

  function decocherTout() {
    if (!Q.app.procedure) return;
    Q.memoriser('suivi décoché');
    for (const e of Q.app.procedure.etapes) { e.fait = false; e.faitLe = ''; }
    rafraichir();
    Q.bulle('Toutes les étapes ont été décochées.');
  }

  function ouvrirLigne(k, focaliser) {
    Q.app.vue.ouverte = k;
    dessinerSuite();
    const li = [...Q.$('suite').querySelectorAll('.etape')].find((x) => x.dataset.cle === k);
    if (li) {
      li.scrollIntoView({ block: 'start' });
      if (focaliser) li.querySelector('.etape-tete').focus({ preventScroll: true });
    }
  }

  function clic(ev) {
    const opt = ev.target.closest('#suite .opt');
    if (opt) { Q.repondre(opt, false); return; }
    const tete = ev.target.closest('.etape-tete');
    if (tete) {
      const k = tete.parentElement.dataset.cle;
      Q.app.vue.ouverte = Q.app.vue.ouverte === k ? '' : k;
      dessinerSuite();
      const li = [...Q.$('suite').querySelectorAll('.etape')].find((x) => x.dataset.cle === k);
      if (li) li.querySelector('.etape-tete').focus({ preventScroll: true });
      return;
    }
    const b = ev.target.closest('[data-action]');
    if (!b || !Q.$('resultat').contains(b)) return;
    const etape = etapeDe(b.dataset.cle);
    switch (b.dataset.action) {
      case 'repondre': {
        const q = Q.$('suite').querySelector('.questions');
        if (q) { q.scrollIntoView({ block: 'start' }); const o = q.querySelector('.opt'); if (o) o.focus({ preventScroll: true }); }
        break;
      }
      case 'modifier-date': modifierChoix(true); break;
      case 'ics': Q.crochet('exporterICS'); break;
      case 'fait':
        if (etape) { Q.app.vue.ouverte = etape.id; basculerFait(etape); }
        break;
      case 'preparer': if (etape) ouvrirLigne(etape.id, true); break;
      case 'revenir':
        if (etape) { Q.memoriser('date réelle retirée'); etape.dateFixee = ''; rafraichir(); }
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
      const v = Q.jourDeCle(t.value) ? t.value : '';
      Q.memoriser('date réelle saisie');
      etape.dateFixee = v;
      Q.app.vue.ouverte = etape.id;
      rafraichir();
      if (v) Q.bulle('Date enregistrée : les dates qui en dépendent sont recalculées.');
      return;
    }
    if (t.dataset.piece !== undefined) {
      if (t.checked) Q.app.piecesCochees.add(t.dataset.piece); else Q.app.piecesCochees.delete(t.dataset.piece);
      Q.crochet('majBarreActions');
      if (Q.crochet('panneauOuvert')) Q.crochet('dessinerPieces');
      Q.crochet('majMarque');
    }
  }

  function installerResultat() {
    Q.$('resultat').addEventListener('click', clic);
    Q.$('resultat').addEventListener('change', changement);
    Q.$('suite').addEventListener('toggle', (ev) => {
      if (ev.target.classList && ev.target.classList.contains('faites')) Q.app.vue.faitesOuvert = ev.target.open;
    }, true);
    Q.$('bt-changer').addEventListener('click', () => modifierChoix(false));
    Q.$('bt-guide-masquer').addEventListener('click', () => { Q.ecrireStockage('quantieme_guide_vu', '1'); Q.$('guide').hidden = true; });
    Q.$('bt-mode-emploi').addEventListener('click', () => {
      Q.ecrireStockage('quantieme_guide_vu', '0');
      Q.$('guide').hidden = false;
      Q.$('guide').scrollIntoView({ block: 'center' });
    });
    Q.$('bt-decocher').addEventListener('click', () => Q.decocherTout());
  }

  Object.assign(Q, {
    rafraichir, dessinerResultat, dessinerHero, dessinerSuite, etapeHTML, modifierChoix, ouvrirAvance, basculerFait,
    decocherTout, installerResultat,
  });
})(typeof window !== 'undefined' ? window : globalThis);
