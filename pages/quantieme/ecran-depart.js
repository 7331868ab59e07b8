// pages/quantieme/ecran-depart.js — l'écran de départ : recherche, situations courantes, choix par
// juridiction puis procédure, questions du cas, date de départ (calendrier) et aperçu ; construire()
// fait du formulaire le départ du dossier ouvert et recalcule.
// Publie (propriétés de window) : SITUATIONS, afficherResultats, choisirProcedure, remplirJuridictions,
// remplirProcedures, majSelecteurs, ouvrirChoix, fermerChoix, dessinerChoix, retenirChoix,
// deplacerChoix, questionsHTML, repondre, majFormulaire, construire, voirEcheances, majBoutonDate,
// dessinerCalendrier, apercuDate, choisirDate, ouvrirCalendrier, fermerCalendrier, calendrierOuvert,
// mettreDate, installerDepart.
// Attend : app.js, outils.js, calendrier.js, moteur.js, recherche.js, points.js, la table ; à l'appel :
// rafraichir, memoriser, empreinteDossier, deposerSecours, montrerEcran.
(function (global) {
  'use strict';

  const SITUATIONS = [
    ["J'ai reçu un jugement et je veux faire appel", 'appel-sign'],
    ['Un jugement a été rendu sans moi', 'opposition-defaut'],
    ["J'ai reçu une injonction de payer", 'ipayer'],
    ['Je suis convoqué(e) à un entretien de licenciement', 'licenciement-proc'],
    ["Je conteste mon licenciement aux prud'hommes", 'prudhommes'],
    ["Mon bailleur m'a donné congé", 'bail-conge'],
    ['Je veux annuler un achat ou un contrat', 'conso'],
    ['Un proche est décédé : accepter ou refuser la succession', 'succession-option'],
  ];
  const table = () => (typeof PROCEDURES !== 'undefined' ? PROCEDURES : []);
  const ordreJur = () => (typeof ORDRE_JURIDICTIONS !== 'undefined' ? ORDRE_JURIDICTIONS : []);

  // --- Recherche -------------------------------------------------------------------------------

  let actif = -1;
  let hits = [];

  function afficherResultats(saisie) {
    const boite = $('resultats');
    actif = -1;
    $('recherche').removeAttribute('aria-activedescendant');
    if (!String(saisie || '').trim()) { boite.hidden = true; boite.innerHTML = ''; hits = []; return; }
    hits = rechercher(saisie);
    boite.hidden = false;
    if (!hits.length) {
      boite.innerHTML = html`<p class="vide-recherche">Aucune procédure ne correspond.</p>`;
      return;
    }
    boite.innerHTML = html`${hits.map((r, i) => {
      const p = r.procedure;
      return html`<button type="button" class="hit" role="option" id="hit-${i}" data-i="${i}" tabindex="-1"><span class="hit-nom">${
        p.nom}</span><span class="hit-lieu">${p.lieu || p.juridiction} · ${p.matiere}</span>${r.contexte ? html`<span class="hit-ctx">${r.contexte}</span>` : ''}</button>`;
    })}`;
  }

  function activer(i) {
    const boutons = $('resultats').querySelectorAll('.hit');
    if (!boutons.length) return;
    actif = (i + boutons.length) % boutons.length;
    boutons.forEach((b, k) => b.classList.toggle('actif', k === actif));
    $('recherche').setAttribute('aria-activedescendant', 'hit-' + actif);
    boutons[actif].scrollIntoView({ block: 'nearest' });
  }

  function toucheRecherche(ev) {
    const boite = $('resultats');
    if (boite.hidden || !hits.length) {
      if (ev.key === 'Escape') boite.hidden = true;
      return;
    }
    if (ev.key === 'ArrowDown') { ev.preventDefault(); activer(actif < 0 ? 0 : actif + 1); }
    else if (ev.key === 'ArrowUp') { ev.preventDefault(); activer(actif < 0 ? hits.length - 1 : actif - 1); }
    else if (ev.key === 'Enter') { ev.preventDefault(); choisirProcedure(hits[actif < 0 ? 0 : actif].procedure); }
    else if (ev.key === 'Escape') { boite.hidden = true; }
  }

  // --- Choix d'une procédure ------------------------------------------------------------------

  function chargerNouvelle(p) {
    chargerProcedure(p, app);
    app.indexCourant = -1;
  }

  function choisirProcedure(p) {
    if (!p) return;
    $('jur').value = p.juridiction;
    remplirProcedures(p.juridiction);
    $('proc').value = p.id;
    chargerNouvelle(p);
    majSelecteurs();
    $('recherche').value = '';
    $('resultats').hidden = true;
    construire();
  }

  function compterParJuridiction() {
    const n = new Map();
    for (const p of table()) n.set(p.juridiction, (n.get(p.juridiction) || 0) + 1);
    return n;
  }

  function remplirJuridictions() {
    const n = compterParJuridiction();
    const options = [html`<option value="">— Juridiction —</option>`];
    for (const j of ordreJur()) {
      if (n.get(j)) options.push(html`<option value="${j}">${j} · ${n.get(j)}</option>`);
    }
    $('jur').innerHTML = html`${options}`;
  }

  function remplirProcedures(j) {
    const liste = j ? table().filter((p) => p.juridiction === j) : [];
    $('proc').innerHTML = html`<option value="" disabled selected>— Procédure —</option>${liste.map((p) => html`<option value="${p.id}">${p.nom}</option>`)}`;
    $('proc').value = '';
  }

  function majSelecteurs() {
    const j = $('jur').value;
    const p = $('proc').value ? procedureParId($('proc').value) : null;
    const bj = $('bt-jur'), bp = $('bt-proc');
    bj.textContent = j || 'Juridiction';
    bj.classList.toggle('gris', !j);
    bp.textContent = p ? p.nom : 'Procédure';
    bp.classList.toggle('gris', !p);
    bp.disabled = !j;
    bp.title = p ? p.nom : '';
  }

  let choixOuvert = '';
  let choixActif = -1;

  function lignesChoix(quoi) {
    if (quoi === 'jur') {
      const n = compterParJuridiction();
      return ordreJur().filter((j) => n.get(j)).map((j) => ({ valeur: j, nom: j, detail: String(n.get(j)) }));
    }
    const j = $('jur').value;
    const liste = table().filter((p) => p.juridiction === j);
    const groupes = [];
    for (const p of liste) {
      let g = groupes.find((x) => x.matiere === p.matiere);
      if (!g) groupes.push(g = { matiere: p.matiere, procs: [] });
      g.procs.push(p);
    }
    const lignes = [];
    for (const g of groupes) {
      lignes.push({ groupe: g.matiere });
      for (const p of g.procs) lignes.push({ valeur: p.id, nom: p.nom, detail: (p.etapes || []).length + ' ét.' });
    }
    return lignes;
  }

  function dessinerChoix(quoi) {
    const liste = $('liste-' + quoi);
    const choisi = $(quoi).value;
    if (quoi === 'proc' && !$('jur').value) {
      liste.innerHTML = html`<p class="vide-choix">Choisissez d'abord une juridiction.</p>`;
      return;
    }
    let i = 0;
    liste.innerHTML = html`${lignesChoix(quoi).map((l) => {
      if (l.groupe !== undefined) return html`<p class="choix-groupe">${l.groupe}</p>`;
      const k = i++;
      return html`<button type="button" class="choix-ligne${l.valeur === choisi ? html` choisi` : ''}" role="option" data-valeur="${
        l.valeur}" data-k="${k}" aria-selected="${l.valeur === choisi}" tabindex="-1"><span>${l.nom}</span><span class="choix-detail">${
        l.detail}</span></button>`;
    })}`;
  }

  function ouvrirChoix(quoi) {
    if (choixOuvert === quoi) { fermerChoix(); return; }
    fermerChoix();
    fermerTuto();
    choixOuvert = quoi;
    choixActif = -1;
    dessinerChoix(quoi);
    $('liste-' + quoi).hidden = false;
    $('bt-' + quoi).setAttribute('aria-expanded', 'true');
    const sel = $('liste-' + quoi).querySelector('.choisi');
    if (sel) sel.scrollIntoView({ block: 'nearest' });
  }

  function fermerChoix() {
    for (const q of ['jur', 'proc']) {
      $('liste-' + q).hidden = true;
      $('bt-' + q).setAttribute('aria-expanded', 'false');
    }
    choixOuvert = '';
  }

  function retenirChoix(quoi, valeur) {
    const sel = $(quoi);
    sel.value = valeur;
    sel.dispatchEvent(new Event('change'));
    fermerChoix();
    if (quoi === 'jur' && valeur) setTimeout(() => ouvrirChoix('proc'), 80);
  }

  function deplacerChoix(pas) {
    const lignes = [...$('liste-' + choixOuvert).querySelectorAll('.choix-ligne')];
    if (!lignes.length) return;
    if (choixActif < 0) {
      const i = lignes.findIndex((b) => b.classList.contains('choisi'));
      choixActif = i >= 0 ? i : (pas > 0 ? -1 : lignes.length);
    }
    choixActif = (choixActif + pas + lignes.length) % lignes.length;
    lignes.forEach((b, k) => b.classList.toggle('actif', k === choixActif));
    lignes[choixActif].scrollIntoView({ block: 'nearest' });
  }

  function toucheChoix(ev) {
    if (!choixOuvert) return false;
    const quoi = choixOuvert;
    if (ev.key === 'Escape') { fermerChoix(); $('bt-' + quoi).focus(); return true; }
    if (ev.key === 'ArrowDown' || ev.key === 'ArrowUp') { ev.preventDefault(); deplacerChoix(ev.key === 'ArrowDown' ? 1 : -1); return true; }
    if (ev.key === 'Enter' && choixActif >= 0) {
      ev.preventDefault();
      const b = $('liste-' + quoi).querySelectorAll('.choix-ligne')[choixActif];
      if (b) retenirChoix(quoi, b.dataset.valeur);
      return true;
    }
    return false;
  }

  // --- Questions ------------------------------------------------------------------------------

  function questionsHTML(depart) {
    const p = app.procedure;
    if (!p || !(p.questions || []).length) return '';
    const toutes = p.questions.every((q) => app.reponses[q.id]);
    const aide = depart
      ? 'Répondez avant de voir les dates : le calcul ne gardera que ce qui vous concerne. Vous pourrez changer de réponse ensuite.'
      : toutes ? 'Le parcours ne garde que ce qui vous concerne. Vous pouvez changer de réponse à tout moment.'
        : 'Cette procédure prévoit plusieurs cas. Répondez pour ne garder que vos dates ; en attendant, chaque date dit dans quel cas elle vaut.';
    return html`<section class="questions" aria-label="Précisez votre cas"><h3>Précisez votre cas</h3><p class="aide">${
      aide}</p>${p.questions.map((q) => {
      const r = app.reponses[q.id] || '';
      const boutons = (q.options || []).map((o) => html`<button type="button" class="opt" data-q="${q.id}" data-o="${
        o.id}" aria-pressed="${r === o.id}">${o.libelle}</button>`);
      boutons.push(html`<button type="button" class="opt opt-aucune" data-q="${q.id}" data-o="" aria-pressed="${
        !r}">${q.role ? html`Les deux côtés` : html`Je ne sais pas encore`}</button>`);
      return html`<div class="question" role="group" aria-label="${q.texte}"><p class="q-texte">${q.texte}</p><div class="q-options">${
        boutons}</div></div>`;
    })}</section>`;
  }

  // Une réponse donnée par un bouton d'option ; `depart` : sur le formulaire de départ.
  function repondre(bouton, depart) {
    const q = bouton.dataset.q, o = bouton.dataset.o;
    if (!depart) memoriser('réponse : ' + bouton.textContent);
    if (o) app.reponses[q] = o; else delete app.reponses[q];
    if (depart) {
      construire();
    } else {
      app.vue.ouverte = '';
      rafraichir();
      deposerSecours();
    }
    const zone = depart ? $('questions-depart') : $('suite');
    const retour = zone && ([...zone.querySelectorAll('.opt')].find((b) => b.dataset.q === q && b.dataset.o === o) ||
      [...zone.querySelectorAll('.opt')].find((b) => b.dataset.q === q));
    if (retour) retour.focus({ preventScroll: true });
  }

  // --- Formulaire ------------------------------------------------------------------------------

  function majFormulaire() {
    const p = app.procedure;
    const ligne = $('choisie'), etape = $('etape-date');
    $('questions-depart').innerHTML = html`${p && p.id === $('proc').value ? questionsHTML(true) : ''}`;
    if (!p) {
      ligne.hidden = true;
      ligne.innerHTML = '';
      $('question-date').textContent = 'Date de départ';
      $('aide-date').textContent = '';
      $('apercu').innerHTML = '';
      etape.classList.add('terne');
      return;
    }
    etape.classList.remove('terne');
    ligne.hidden = false;
    ligne.innerHTML = html`Procédure choisie : <b>${p.nom}</b> · <span class="gris">${p.juridiction}</span> <button type="button" class="petit" id="bt-changer-proc">Changer</button>`;
    $('question-date').textContent = p.declencheur;
    let aide = "C'est le jour à partir duquel les délais se comptent.";
    const v = $('date').value;
    const maintenant = new Date();
    if (v && v === cle(maintenant)) aide += ' La date du jour est proposée : changez-la si l\'acte est plus ancien ou à venir.';
    else if (v && v === cle(jourParDefaut(maintenant))) aide += " Le dernier jour ouvré est proposé : changez-la si l'acte est d'un autre jour.";
    $('aide-date').textContent = aide;
    const apercu = $('apercu');
    if (questionsCasOuvertes(app).length) {
      apercu.textContent = 'Répondez aux questions ci-dessus pour voir vos dates.';
    } else if (app.echeances.length && app.depart) {
      const e = app.echeances, premier = e[0], dernier = e[e.length - 1];
      const long = (x) => dateLongue(x.date, heureVisible(p, x.etape)).toLowerCase();
      apercu.innerHTML = html`Avec cette date, la première échéance est le <b>${long(premier)}</b> : ${
        premier.etape.libelle}. ${e.length} échéance${e.length > 1 ? html`s` : ''} au total, la dernière le <b>${
        long(dernier)}</b>.`;
    } else {
      apercu.innerHTML = '';
    }
  }

  function pret() {
    return !!(app.procedure && jourDeCle($('date').value));
  }

  // « Mon dossier », « Nouveau dossier » et l'export du calendrier suivent un dossier présent,
  // qu'il vienne d'un choix à l'écran, d'un lien, d'un fichier, de l'agenda ou de la copie de secours.
  function majBoutonsDossier(ok) {
    for (const id of ['bt-dossier', 'bt-nouveau']) if ($(id)) $(id).disabled = !ok;
    if ($('bt-dossier')) {
      $('bt-dossier').title = ok ? 'Corriger une date ou un délai, cocher les pièces, nommer et enregistrer le dossier'
        : 'Disponible une fois une procédure choisie';
    }
    crochet('majExportCalendrier', ok);
  }

  function construire(aller) {
    const p = app.procedure;
    $('heure').hidden = !(p && p.avecHeure);
    const ok = pret();
    majBoutonsDossier(ok);
    if (!ok) {
      if (app.vue.ecran !== 'accueil') montrerEcran(app.portefeuille.length ? 'agenda' : 'accueil');
      majFormulaire();
      return;
    }
    if (app.vue.ecran !== 'accueil' || aller) montrerEcran('frise');
    const id = $('proc').value;
    if (id && app.procedure.id !== id) chargerNouvelle(procedureParId(id));
    const [h, m] = (app.procedure.avecHeure && $('heure').value ? $('heure').value : HEURE_DEFAUT).split(':').map(Number);
    app.depart = jourDeCle($('date').value, h, m);
    rafraichir();
    majFormulaire();
    if (!app.repere) {
      app.repere = empreinteDossier();
      crochet('majBarreActions');
      crochet('majMarque');
    }
  }

  function voirEcheances() {
    fermerTuto();
    if (!pret()) { bulle('Choisissez une procédure et une date.'); return; }
    construire(true);
    global.scrollTo(0, 0);
    requestAnimationFrame(() => {
      const cible = document.querySelector('#hero .hero-titre, #hero .hero-date');
      if (cible) cible.focus({ preventScroll: true });
    });
  }

  // --- Date de départ ------------------------------------------------------------------------------

  // Met le calendrier et le champ de date sur un jour (sans rien recalculer).
  function mettreDate(jour) {
    cal.selection = jour ? minuit(jour) : null;
    cal.mois = jour ? minuit(jour) : minuit(new Date());
    $('date').value = jour ? cle(jour) : '';
    majBoutonDate();
  }

  function majBoutonDate() {
    const b = $('bt-date');
    b.textContent = cal.selection ? texteDate(cal.selection) : 'Choisir une date';
    b.classList.toggle('gris', !cal.selection);
  }

  const calendrierOuvert = () => !$('calendrier').hidden;

  function dessinerCalendrier() {
    const m = cal.mois || minuit(new Date());
    const premier = new Date(m.getFullYear(), m.getMonth(), 1);
    const debut = new Date(premier);
    debut.setDate(1 - ((premier.getDay() + 6) % 7));
    const feries = (an) => joursFeries(an, app.alsace);
    const aujourdhui = cle(new Date());
    const choisi = cal.selection ? cle(cal.selection) : '';
    const cellules = [];
    for (let i = 0; i < 42; i++) {
      const d = new Date(debut.getFullYear(), debut.getMonth(), debut.getDate() + i);
      const k = cle(d);
      const nom = feries(d.getFullYear()).get(k) || '';
      const hors = d.getMonth() !== m.getMonth();
      const classes = ['jour', hors && 'hors', (d.getDay() === 0 || d.getDay() === 6) && 'weekend', nom && 'ferie',
        k === aujourdhui && 'aujourdhui', k === choisi && 'choisi'].filter(Boolean).join(' ');
      const nomAcc = dateLongue(d, false) + (hors ? ' (autre mois)' : '') + (nom ? ', ' + nom : '');
      cellules.push(html`<button type="button" class="${classes}" data-jour="${k}" data-ferie="${nom}" aria-label="${
        nomAcc}" aria-pressed="${k === choisi}" tabindex="-1">${d.getDate()}</button>`);
    }
    $('calendrier').innerHTML = html`<div class="cal-tete"><button type="button" class="cal-nav" data-pas="-1" aria-label="Mois précédent" title="Mois précédent">‹</button><span class="cal-mois">${
      MOIS[m.getMonth()]} ${m.getFullYear()}</span><button type="button" class="cal-nav" data-pas="1" aria-label="Mois suivant" title="Mois suivant">›</button></div><div class="cal-jours" aria-hidden="true"><span>L</span><span>M</span><span>M</span><span>J</span><span>V</span><span>S</span><span>D</span></div><div class="cal-grille">${
      cellules}</div><div class="cal-pied"><button type="button" class="petit" id="cal-auj">Aujourd'hui</button><span id="cal-info" aria-live="polite"></span></div>`;
    infoChoisi();
  }

  function infoChoisi() {
    const info = $('cal-info');
    if (!info) return;
    if (!cal.selection) { info.innerHTML = ''; return; }
    info.textContent = joursFeries(cal.selection.getFullYear(), app.alsace).get(cle(cal.selection)) || '';
  }

  // L'information d'un jour survolé : son nom de férié et la première échéance qu'il donnerait.
  function apercuDate(jour, nomFerie) {
    const info = $('cal-info');
    const morceaux = [];
    if (nomFerie) morceaux.push(nomFerie);
    const source = app.procedure && procedureParId(app.procedure.id);
    if (source) {
      const copie = copieProcedure(source);
      const d = new Date(jour.getFullYear(), jour.getMonth(), jour.getDate(), 9, 0);
      const r = calculerEcheances(copie, d, optionsCalcul(app));
      if (r.length) morceaux.push(html`<b>1<sup>re</sup> échéance : </b>${texteDate(r[0].date)}`);
    }
    info.innerHTML = html`${morceaux.map((m, i) => (i ? html` · ${m}` : m))}`;
  }

  function choisirDate(jour) {
    memoriser('date de départ modifiée');
    mettreDate(jour);
    fermerCalendrier();
    construire();
  }

  function ouvrirCalendrier() {
    fermerTuto();
    cal.mois = cal.selection ? new Date(cal.selection) : minuit(new Date());
    dessinerCalendrier();
    $('calendrier').hidden = false;
    $('bt-date').setAttribute('aria-expanded', 'true');
  }

  function fermerCalendrier() {
    $('calendrier').hidden = true;
    $('bt-date').setAttribute('aria-expanded', 'false');
  }

  function toucheCalendrier(ev) {
    if (!calendrierOuvert()) return false;
    const pas = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 }[ev.key];
    if (pas) {
      ev.preventDefault();
      const base = cal.selection || minuit(new Date());
      const d = new Date(base.getFullYear(), base.getMonth(), base.getDate() + pas);
      mettreDate(d);
      dessinerCalendrier();
      construire();
      return true;
    }
    if (ev.key === 'Enter' || ev.key === 'Escape') { ev.preventDefault(); fermerCalendrier(); $('bt-date').focus(); return true; }
    return false;
  }

  function fermerTuto() {
    crochet('fermerTutoriel', true);
  }

  // --- Branchements -------------------------------------------------------------------------------

  function installerDepart() {
    remplirJuridictions();
    remplirProcedures('');
    majSelecteurs();
    $('situations').innerHTML = html`${SITUATIONS.map(([t, id]) =>
      html`<button type="button" class="situation" data-id="${id}">${t}</button>`)}`;
    $('situations').addEventListener('click', (ev) => {
      const b = ev.target.closest('.situation');
      const p = b && procedureParId(b.dataset.id);
      if (!p) return;
      choisirProcedure(p);
      $('question-date').scrollIntoView({ block: 'center', behavior: 'smooth' });
    });

    const champ = $('recherche');
    champ.addEventListener('input', () => { fermerTuto(); afficherResultats(champ.value); });
    champ.addEventListener('focus', () => { if (champ.value.trim()) afficherResultats(champ.value); });
    champ.addEventListener('keydown', toucheRecherche);
    $('resultats').addEventListener('mousedown', (ev) => {
      const b = ev.target.closest('.hit');
      if (!b) return;
      ev.preventDefault();
      choisirProcedure(hits[Number(b.dataset.i)].procedure);
    });

    $('jur').addEventListener('change', () => {
      remplirProcedures($('jur').value);
      app.procedure = null;
      majSelecteurs();
      construire();
    });
    $('proc').addEventListener('change', () => {
      const p = procedureParId($('proc').value);
      if (p) chargerNouvelle(p);
      majSelecteurs();
      construire();
    });
    $('heure').addEventListener('change', () => construire());
    for (const quoi of ['jur', 'proc']) {
      $('bt-' + quoi).addEventListener('click', () => ouvrirChoix(quoi));
      $('liste-' + quoi).addEventListener('click', (ev) => {
        const b = ev.target.closest('.choix-ligne');
        if (b) retenirChoix(quoi, b.dataset.valeur);
      });
    }
    $('questions-depart').addEventListener('click', (ev) => {
      const b = ev.target.closest('.opt');
      if (b) repondre(b, true);
    });
    $('choisie').addEventListener('click', (ev) => {
      if (!ev.target.closest('#bt-changer-proc')) return;
      champ.focus();
      champ.scrollIntoView({ block: 'center' });
    });

    $('bt-date').addEventListener('click', () => (calendrierOuvert() ? fermerCalendrier() : ouvrirCalendrier()));
    const grille = $('calendrier');
    grille.addEventListener('click', (ev) => {
      const nav = ev.target.closest('.cal-nav');
      if (nav) {
        cal.mois = new Date(cal.mois.getFullYear(), cal.mois.getMonth() + Number(nav.dataset.pas), 1);
        dessinerCalendrier();
        return;
      }
      if (ev.target.closest('#cal-auj')) { choisirDate(minuit(new Date())); return; }
      const j = ev.target.closest('.jour');
      if (j) choisirDate(jourDeCle(j.dataset.jour));
    });
    grille.addEventListener('mouseover', (ev) => {
      const j = ev.target.closest('.jour');
      if (j) apercuDate(jourDeCle(j.dataset.jour), j.dataset.ferie);
    });
    grille.addEventListener('mouseout', (ev) => {
      if (ev.target.closest('.jour') && !grille.contains(ev.relatedTarget && ev.relatedTarget.closest ? ev.relatedTarget.closest('.jour') : null)) infoChoisi();
    });
    $('bt-voir').addEventListener('click', voirEcheances);

    document.addEventListener('keydown', (ev) => {
      if (toucheCalendrier(ev)) return;
      toucheChoix(ev);
    });
    // Le chemin de l'événement, pris à l'envoi : un bouton redessiné entre-temps y reste.
    document.addEventListener('click', (ev) => {
      const chemin = ev.composedPath();
      const dans = (sel) => chemin.some((n) => n.nodeType === 1 && n.matches(sel));
      if (!dans('#resultats, #recherche')) $('resultats').hidden = true;
      if (choixOuvert && !dans('.choix')) fermerChoix();
      // « Modifier la date » vient d'ouvrir le calendrier : le même clic ne le referme pas.
      if (calendrierOuvert() && !dans('#calendrier, #bt-date, [data-action="modifier-date"]')) fermerCalendrier();
    });
  }

  Object.assign(global, {
    SITUATIONS, afficherResultats, choisirProcedure, remplirJuridictions, remplirProcedures, majSelecteurs,
    ouvrirChoix, fermerChoix, dessinerChoix, retenirChoix, deplacerChoix, questionsHTML, repondre, majFormulaire, majBoutonsDossier,
    construire, voirEcheances, majBoutonDate, dessinerCalendrier, apercuDate, choisirDate, ouvrirCalendrier,
    fermerCalendrier, calendrierOuvert, mettreDate, installerDepart,
  });
})(typeof window !== 'undefined' ? window : globalThis);
