// pages/quantieme/ecran-depart.js — l'écran de départ : recherche, situations courantes, choix par
// juridiction puis procédure, questions du cas, date de départ (calendrier) et aperçu ; construire()
// fait du formulaire le départ du dossier ouvert et recalcule.
// Publie (dans window.Quantieme) : SITUATIONS, afficherResultats, choisirProcedure, remplirJuridictions,
// remplirProcedures, majSelecteurs, ouvrirChoix, fermerChoix, dessinerChoix, retenirChoix,
// deplacerChoix, questionsHTML, repondre, majFormulaire, construire, voirEcheances, majBoutonDate,
// dessinerCalendrier, apercuDate, choisirDate, ouvrirCalendrier, fermerCalendrier, calendrierOuvert,
// mettreDate, installerDepart.
// Attend : app.js, outils.js, calendrier.js, moteur.js, recherche.js, points.js, la table ; à l'appel :
// rafraichir, memoriser, empreinteDossier, deposerSecours, montrerEcran.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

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
    const boite = Q.$('resultats');
    actif = -1;
    Q.$('recherche').removeAttribute('aria-activedescendant');
    if (!String(saisie || '').trim()) { boite.hidden = true; boite.innerHTML = ''; hits = []; return; }
    hits = Q.rechercher(saisie);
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
    const boutons = Q.$('resultats').querySelectorAll('.hit');
    if (!boutons.length) return;
    actif = (i + boutons.length) % boutons.length;
    boutons.forEach((b, k) => b.classList.toggle('actif', k === actif));
    Q.$('recherche').setAttribute('aria-activedescendant', 'hit-' + actif);
    boutons[actif].scrollIntoView({ block: 'nearest' });
  }

  function toucheRecherche(ev) {
    const boite = Q.$('resultats');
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
    Q.chargerProcedure(p, Q.app);
    Q.app.indexCourant = -1;
  }

  function choisirProcedure(p) {
    if (!p) return;
    Q.$('jur').value = p.juridiction;
    remplirProcedures(p.juridiction);
    Q.$('proc').value = p.id;
    chargerNouvelle(p);
    majSelecteurs();
    Q.$('recherche').value = '';
    Q.$('resultats').hidden = true;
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
    Q.$('jur').innerHTML = html`${options}`;
  }

  function remplirProcedures(j) {
    const liste = j ? table().filter((p) => p.juridiction === j) : [];
    Q.$('proc').innerHTML = html`<option value="" disabled selected>— Procédure —</option>${liste.map((p) => html`<option value="${p.id}">${p.nom}</option>`)}`;
    Q.$('proc').value = '';
  }

  function majSelecteurs() {
    const j = Q.$('jur').value;
    const p = Q.$('proc').value ? procedureParId(Q.$('proc').value) : null;
    const bj = Q.$('bt-jur'), bp = Q.$('bt-proc');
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
    const j = Q.$('jur').value;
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
    const liste = Q.$('liste-' + quoi);
    const choisi = Q.$(quoi).value;
    if (quoi === 'proc' && !Q.$('jur').value) {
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
    Q.$('liste-' + quoi).hidden = false;
    Q.$('bt-' + quoi).setAttribute('aria-expanded', 'true');
    const sel = Q.$('liste-' + quoi).querySelector('.choisi');
    if (sel) sel.scrollIntoView({ block: 'nearest' });
  }

  function fermerChoix() {
    for (const q of ['jur', 'proc']) {
      Q.$('liste-' + q).hidden = true;
      Q.$('bt-' + q).setAttribute('aria-expanded', 'false');
    }
    choixOuvert = '';
  }

  function retenirChoix(quoi, valeur) {
    const sel = Q.$(quoi);
    sel.value = valeur;
    sel.dispatchEvent(new Event('change'));
    fermerChoix();
    if (quoi === 'jur' && valeur) setTimeout(() => ouvrirChoix('proc'), 80);
  }

  function deplacerChoix(pas) {
    const lignes = [...Q.$('liste-' + choixOuvert).querySelectorAll('.choix-ligne')];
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
    if (ev.key === 'Escape') { fermerChoix(); Q.$('bt-' + quoi).focus(); return true; }
    if (ev.key === 'ArrowDown' || ev.key === 'ArrowUp') { ev.preventDefault(); deplacerChoix(ev.key === 'ArrowDown' ? 1 : -1); return true; }
    if (ev.key === 'Enter' && choixActif >= 0) {
      ev.preventDefault();
      const b = Q.$('liste-' + quoi).querySelectorAll('.choix-ligne')[choixActif];
      if (b) retenirChoix(quoi, b.dataset.valeur);
      return true;
    }
    return false;
  }

  // --- Questions ------------------------------------------------------------------------------

  function questionsHTML(depart) {
    const p = Q.app.procedure;
    if (!p || !(p.questions || []).length) return '';
    const toutes = p.questions.every((q) => Q.app.reponses[q.id]);
    const aide = depart
      ? 'Répondez avant de voir les dates : le calcul ne gardera que ce qui vous concerne. Vous pourrez changer de réponse ensuite.'
      : toutes ? 'Le parcours ne garde que ce qui vous concerne. Vous pouvez changer de réponse à tout moment.'
        : 'Cette procédure prévoit plusieurs cas. Répondez pour ne garder que vos dates ; en attendant, chaque date dit dans quel cas elle vaut.';
    return html`<section class="questions" aria-label="Précisez votre cas"><h3>Précisez votre cas</h3><p class="aide">${
      aide}</p>${p.questions.map((q) => {
      const r = Q.app.reponses[q.id] || '';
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
    if (!depart) Q.memoriser('réponse : ' + bouton.textContent);
    if (o) Q.app.reponses[q] = o; else delete Q.app.reponses[q];
    if (depart) {
      construire();
    } else {
      Q.app.vue.ouverte = '';
      Q.rafraichir();
      Q.deposerSecours();
    }
    const zone = depart ? Q.$('questions-depart') : Q.$('suite');
    const retour = zone && ([...zone.querySelectorAll('.opt')].find((b) => b.dataset.q === q && b.dataset.o === o) ||
      [...zone.querySelectorAll('.opt')].find((b) => b.dataset.q === q));
    if (retour) retour.focus({ preventScroll: true });
  }

  // --- Formulaire ------------------------------------------------------------------------------

  function majFormulaire() {
    const p = Q.app.procedure;
    const ligne = Q.$('choisie'), etape = Q.$('etape-date');
    Q.$('questions-depart').innerHTML = html`${p && p.id === Q.$('proc').value ? questionsHTML(true) : ''}`;
    if (!p) {
      ligne.hidden = true;
      ligne.innerHTML = '';
      Q.$('question-date').textContent = 'Date de départ';
      Q.$('aide-date').textContent = '';
      Q.$('apercu').innerHTML = '';
      etape.classList.add('terne');
      return;
    }
    etape.classList.remove('terne');
    ligne.hidden = false;
    ligne.innerHTML = html`Procédure choisie : <b>${p.nom}</b> · <span class="gris">${p.juridiction}</span> <button type="button" class="petit" id="bt-changer-proc">Changer</button>`;
    Q.$('question-date').textContent = p.declencheur;
    let aide = "C'est le jour à partir duquel les délais se comptent.";
    const v = Q.$('date').value;
    const maintenant = new Date();
    if (v && v === Q.cle(maintenant)) aide += ' La date du jour est proposée : changez-la si l\'acte est plus ancien ou à venir.';
    else if (v && v === Q.cle(Q.jourParDefaut(maintenant))) aide += " Le dernier jour ouvré est proposé : changez-la si l'acte est d'un autre jour.";
    Q.$('aide-date').textContent = aide;
    const apercu = Q.$('apercu');
    if (Q.questionsCasOuvertes(Q.app).length) {
      apercu.textContent = 'Répondez aux questions ci-dessus pour voir vos dates.';
    } else if (Q.app.echeances.length && Q.app.depart) {
      const e = Q.app.echeances, premier = e[0], dernier = e[e.length - 1];
      const long = (x) => Q.dateLongue(x.date, Q.heureVisible(p, x.etape)).toLowerCase();
      apercu.innerHTML = html`Avec cette date, la première échéance est le <b>${long(premier)}</b> : ${
        premier.etape.libelle}. ${e.length} échéance${e.length > 1 ? html`s` : ''} au total, la dernière le <b>${
        long(dernier)}</b>.`;
    } else {
      apercu.innerHTML = '';
    }
  }

  function pret() {
    return !!(Q.app.procedure && Q.jourDeCle(Q.$('date').value));
  }

  // « Mon dossier », « Nouveau dossier » et l'export du calendrier suivent un dossier présent,
  // qu'il vienne d'un choix à l'écran, d'un lien, d'un fichier, de l'agenda ou de la copie de secours.
  function majBoutonsDossier(ok) {
    for (const id of ['bt-dossier', 'bt-nouveau']) if (Q.$(id)) Q.$(id).disabled = !ok;
    if (Q.$('bt-dossier')) {
      Q.$('bt-dossier').title = ok ? 'Corriger une date ou un délai, cocher les pièces, nommer et enregistrer le dossier'
        : 'Disponible une fois une procédure choisie';
    }
    Q.crochet('majExportCalendrier', ok);
  }

  function construire(aller) {
    const p = Q.app.procedure;
    Q.$('heure').hidden = !(p && p.avecHeure);
    const ok = pret();
    majBoutonsDossier(ok);
    if (!ok) {
      if (Q.app.vue.ecran !== 'accueil') Q.montrerEcran(Q.app.portefeuille.length ? 'agenda' : 'accueil');
      majFormulaire();
      return;
    }
    if (Q.app.vue.ecran !== 'accueil' || aller) Q.montrerEcran('frise');
    const id = Q.$('proc').value;
    if (id && Q.app.procedure.id !== id) chargerNouvelle(procedureParId(id));
    const [h, m] = (Q.app.procedure.avecHeure && Q.$('heure').value ? Q.$('heure').value : Q.HEURE_DEFAUT).split(':').map(Number);
    Q.app.depart = Q.jourDeCle(Q.$('date').value, h, m);
    Q.rafraichir();
    majFormulaire();
    if (!Q.app.repere) {
      Q.app.repere = Q.empreinteDossier();
      Q.crochet('majBarreActions');
      Q.crochet('majMarque');
    }
  }

  function voirEcheances() {
    fermerTuto();
    if (!pret()) { Q.bulle('Choisissez une procédure et une date.'); return; }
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
    Q.cal.selection = jour ? Q.minuit(jour) : null;
    Q.cal.mois = jour ? Q.minuit(jour) : Q.minuit(new Date());
    Q.$('date').value = jour ? Q.cle(jour) : '';
    majBoutonDate();
  }

  function majBoutonDate() {
    const b = Q.$('bt-date');
    b.textContent = Q.cal.selection ? Q.texteDate(Q.cal.selection) : 'Choisir une date';
    b.classList.toggle('gris', !Q.cal.selection);
  }

  const calendrierOuvert = () => !Q.$('calendrier').hidden;

  function dessinerCalendrier() {
    const m = Q.cal.mois || Q.minuit(new Date());
    const premier = new Date(m.getFullYear(), m.getMonth(), 1);
    const debut = new Date(premier);
    debut.setDate(1 - ((premier.getDay() + 6) % 7));
    const feries = (an) => Q.joursFeries(an, Q.app.alsace);
    const aujourdhui = Q.cle(new Date());
    const choisi = Q.cal.selection ? Q.cle(Q.cal.selection) : '';
    const cellules = [];
    for (let i = 0; i < 42; i++) {
      const d = new Date(debut.getFullYear(), debut.getMonth(), debut.getDate() + i);
      const k = Q.cle(d);
      const nom = feries(d.getFullYear()).get(k) || '';
      const hors = d.getMonth() !== m.getMonth();
      const classes = ['jour', hors && 'hors', (d.getDay() === 0 || d.getDay() === 6) && 'weekend', nom && 'ferie',
        k === aujourdhui && 'aujourdhui', k === choisi && 'choisi'].filter(Boolean).join(' ');
      const nomAcc = Q.dateLongue(d, false) + (hors ? ' (autre mois)' : '') + (nom ? ', ' + nom : '');
      cellules.push(html`<button type="button" class="${classes}" data-jour="${k}" data-ferie="${nom}" aria-label="${
        nomAcc}" aria-pressed="${k === choisi}" tabindex="-1">${d.getDate()}</button>`);
    }
    Q.$('calendrier').innerHTML = html`<div class="cal-tete"><button type="button" class="cal-nav" data-pas="-1" aria-label="Mois précédent" title="Mois précédent">‹</button><span class="cal-mois">${
      Q.MOIS[m.getMonth()]} ${m.getFullYear()}</span><button type="button" class="cal-nav" data-pas="1" aria-label="Mois suivant" title="Mois suivant">›</button></div><div class="cal-jours" aria-hidden="true"><span>L</span><span>M</span><span>M</span><span>J</span><span>V</span><span>S</span><span>D</span></div><div class="cal-grille">${
      cellules}</div><div class="cal-pied"><button type="button" class="petit" id="cal-auj">Aujourd'hui</button><span id="cal-info" aria-live="polite"></span></div>`;
    infoChoisi();
  }

  function infoChoisi() {
    const info = Q.$('cal-info');
    if (!info) return;
    if (!Q.cal.selection) { info.innerHTML = ''; return; }
    info.textContent = Q.joursFeries(Q.cal.selection.getFullYear(), Q.app.alsace).get(Q.cle(Q.cal.selection)) || '';
  }

  // L'information d'un jour survolé : son nom de férié et la première échéance qu'il donnerait.
  function apercuDate(jour, nomFerie) {
    const info = Q.$('cal-info');
    const morceaux = [];
    if (nomFerie) morceaux.push(nomFerie);
    const source = Q.app.procedure && procedureParId(Q.app.procedure.id);
    if (source) {
      const copie = Q.copieProcedure(source);
      const d = new Date(jour.getFullYear(), jour.getMonth(), jour.getDate(), 9, 0);
      const r = Q.calculerEcheances(copie, d, Q.optionsCalcul(Q.app));
      if (r.length) morceaux.push(html`<b>1<sup>re</sup> échéance : </b>${Q.texteDate(r[0].date)}`);
    }
    info.innerHTML = html`${morceaux.map((m, i) => (i ? html` · ${m}` : m))}`;
  }

  function choisirDate(jour) {
    Q.memoriser('date de départ modifiée');
    mettreDate(jour);
    fermerCalendrier();
    construire();
  }

  function ouvrirCalendrier() {
    fermerTuto();
    Q.cal.mois = Q.cal.selection ? new Date(Q.cal.selection) : Q.minuit(new Date());
    dessinerCalendrier();
    Q.$('calendrier').hidden = false;
    Q.$('bt-date').setAttribute('aria-expanded', 'true');
  }

  function fermerCalendrier() {
    Q.$('calendrier').hidden = true;
    Q.$('bt-date').setAttribute('aria-expanded', 'false');
  }

  function toucheCalendrier(ev) {
    if (!calendrierOuvert()) return false;
    const pas = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 }[ev.key];
    if (pas) {
      ev.preventDefault();
      const base = Q.cal.selection || Q.minuit(new Date());
      const d = new Date(base.getFullYear(), base.getMonth(), base.getDate() + pas);
      mettreDate(d);
      dessinerCalendrier();
      construire();
      return true;
    }
    if (ev.key === 'Enter' || ev.key === 'Escape') { ev.preventDefault(); fermerCalendrier(); Q.$('bt-date').focus(); return true; }
    return false;
  }

  function fermerTuto() {
    Q.crochet('fermerTutoriel', true);
  }

  // --- Branchements -------------------------------------------------------------------------------

  function installerDepart() {
    remplirJuridictions();
    remplirProcedures('');
    majSelecteurs();
    Q.$('situations').innerHTML = html`${SITUATIONS.map(([t, id]) =>
      html`<button type="button" class="situation" data-id="${id}">${t}</button>`)}`;
    Q.$('situations').addEventListener('click', (ev) => {
      const b = ev.target.closest('.situation');
      const p = b && procedureParId(b.dataset.id);
      if (!p) return;
      choisirProcedure(p);
      Q.$('question-date').scrollIntoView({ block: 'center', behavior: 'smooth' });
    });

    const champ = Q.$('recherche');
    champ.addEventListener('input', () => { fermerTuto(); afficherResultats(champ.value); });
    champ.addEventListener('focus', () => { if (champ.value.trim()) afficherResultats(champ.value); });
    champ.addEventListener('keydown', toucheRecherche);
    Q.$('resultats').addEventListener('mousedown', (ev) => {
      const b = ev.target.closest('.hit');
      if (!b) return;
      ev.preventDefault();
      choisirProcedure(hits[Number(b.dataset.i)].procedure);
    });

    Q.$('jur').addEventListener('change', () => {
      remplirProcedures(Q.$('jur').value);
      Q.app.procedure = null;
      majSelecteurs();
      construire();
    });
    Q.$('proc').addEventListener('change', () => {
      const p = procedureParId(Q.$('proc').value);
      if (p) chargerNouvelle(p);
      majSelecteurs();
      construire();
    });
    Q.$('heure').addEventListener('change', () => construire());
    for (const quoi of ['jur', 'proc']) {
      Q.$('bt-' + quoi).addEventListener('click', () => ouvrirChoix(quoi));
      Q.$('liste-' + quoi).addEventListener('click', (ev) => {
        const b = ev.target.closest('.choix-ligne');
        if (b) retenirChoix(quoi, b.dataset.valeur);
      });
    }
    Q.$('questions-depart').addEventListener('click', (ev) => {
      const b = ev.target.closest('.opt');
      if (b) repondre(b, true);
    });
    Q.$('choisie').addEventListener('click', (ev) => {
      if (!ev.target.closest('#bt-changer-proc')) return;
      champ.focus();
      champ.scrollIntoView({ block: 'center' });
    });

    Q.$('bt-date').addEventListener('click', () => (calendrierOuvert() ? fermerCalendrier() : ouvrirCalendrier()));
    const grille = Q.$('calendrier');
    grille.addEventListener('click', (ev) => {
      const nav = ev.target.closest('.cal-nav');
      if (nav) {
        Q.cal.mois = new Date(Q.cal.mois.getFullYear(), Q.cal.mois.getMonth() + Number(nav.dataset.pas), 1);
        dessinerCalendrier();
        return;
      }
      if (ev.target.closest('#cal-auj')) { choisirDate(Q.minuit(new Date())); return; }
      const j = ev.target.closest('.jour');
      if (j) choisirDate(Q.jourDeCle(j.dataset.jour));
    });
    grille.addEventListener('mouseover', (ev) => {
      const j = ev.target.closest('.jour');
      if (j) apercuDate(Q.jourDeCle(j.dataset.jour), j.dataset.ferie);
    });
    grille.addEventListener('mouseout', (ev) => {
      if (ev.target.closest('.jour') && !grille.contains(ev.relatedTarget && ev.relatedTarget.closest ? ev.relatedTarget.closest('.jour') : null)) infoChoisi();
    });
    Q.$('bt-voir').addEventListener('click', voirEcheances);

    document.addEventListener('keydown', (ev) => {
      if (toucheCalendrier(ev)) return;
      toucheChoix(ev);
    });
    // Le chemin de l'événement, pris à l'envoi : un bouton redessiné entre-temps y reste.
    document.addEventListener('click', (ev) => {
      const chemin = ev.composedPath();
      const dans = (sel) => chemin.some((n) => n.nodeType === 1 && n.matches(sel));
      if (!dans('#resultats, #recherche')) Q.$('resultats').hidden = true;
      if (choixOuvert && !dans('.choix')) fermerChoix();
      // « Modifier la date » vient d'ouvrir le calendrier : le même clic ne le referme pas.
      if (calendrierOuvert() && !dans('#calendrier, #bt-date, [data-action="modifier-date"]')) fermerCalendrier();
    });
  }

  Object.assign(Q, {
    SITUATIONS, afficherResultats, choisirProcedure, remplirJuridictions, remplirProcedures, majSelecteurs,
    ouvrirChoix, fermerChoix, dessinerChoix, retenirChoix, deplacerChoix, questionsHTML, repondre, majFormulaire,
    majBoutonsDossier,
    construire, voirEcheances, majBoutonDate, dessinerCalendrier, apercuDate, choisirDate, ouvrirCalendrier,
    fermerCalendrier, calendrierOuvert, mettreDate, installerDepart,
  });
})(typeof window !== 'undefined' ? window : globalThis);
