// copies-securite.js — la fenêtre « Copies de sécurité » de l'accueil, dans le programme de bureau seulement
// (window.ordalisDonnees n'existe pas dans l'édition web) : la dernière copie et une copie tout de suite, les
// copies de cet appareil, le dossier externe, le mot de passe des copies et la recherche de mise à jour.
// Ne passe que par window.ordalisDonnees et window.ordalisMaj ; le balisage, par html`…`.
// Publie : rien. Chargé en defer.
(function (global) {
  'use strict';
  const doc = global.document;
  const D = global.ordalisDonnees;
  const carte = doc && doc.getElementById('copies-securite');
  if (!D || !carte) return;

  const MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre',
    'novembre', 'décembre'];
  const deux = n => String(n).padStart(2, '0');

  // « le 18 décembre 2026 à 07:05 », à l'heure de l'appareil ; null pour une date illisible.
  function quand(iso) {
    const d = iso ? new Date(iso) : null;
    if (!d || isNaN(d.getTime())) return null;
    return 'le ' + d.getDate() + (d.getDate() === 1 ? 'er' : '') + ' ' + MOIS[d.getMonth()] + ' ' + d.getFullYear() +
      ' à ' + deux(d.getHours()) + ':' + deux(d.getMinutes());
  }
  // « Dernière copie : le … » sur l'accueil ; sous le titre « Dernière copie » de la fenêtre, « Le … ».
  function texteDerniere(sousTitre) {
    const iso = D.derniere();
    if (!iso) return 'Aucune copie faite pour l’instant.';
    const q = quand(iso);
    if (!q) return 'Date de la dernière copie illisible : la prochaine copie la refera.';
    return sousTitre ? 'L' + q.slice(1) + '.' : 'Dernière copie : ' + q + '.';
  }
  const nombre = (n, chiffres) => n.toFixed(chiffres).replace('.', ',');
  function taille(octets) {
    const n = Number(octets) || 0;
    if (n < 1024) return n + (n > 1 ? ' octets' : ' octet');
    if (n < 1024 * 1024) return nombre(n / 1024, n < 10 * 1024 ? 1 : 0) + ' Ko';
    return nombre(n / 1024 / 1024, 1) + ' Mo';
  }
  const raison = e => String((e && e.message) || e || 'erreur inconnue');

  // Le ResultatCopie (ou { ignoree }) dit en mots.
  function texteResultat(r) {
    if (!r || r.ignoree) return 'Aucune copie faite : vos outils ne contiennent encore aucune donnée à copier.';
    if (r.externe === 'ok') return 'Copie faite sur cet appareil et dans le dossier externe.';
    if (r.externe === 'aucun' || r.externe == null) return 'Copie faite sur cet appareil.';
    return 'Copie faite sur cet appareil, mais pas dans le dossier externe : ' + r.externe + '.';
  }

  // ---- La carte de l'accueil ----
  const resume = doc.getElementById('copies-resume');
  const ouvrirBouton = doc.getElementById('copies-ouvrir');
  carte.hidden = false;
  resume.textContent = texteDerniere();

  // ---- La fenêtre ----
  const fond = doc.createElement('div');
  fond.className = 'cs-fond';
  fond.hidden = true;
  fond.innerHTML = html`<div class="cs-fenetre" role="dialog" aria-modal="true" aria-labelledby="cs-titre" tabindex="-1">
  <header class="cs-tete">
    <h2 id="cs-titre">Copies de sécurité</h2>
    <button type="button" class="cs-fermer" data-cs="fermer" aria-label="Fermer la fenêtre des copies">Fermer</button>
  </header>
  <p class="cs-note">Ordalis copie toutes vos données (outils, profils, pièces jointes) au plus une fois toutes les six
    heures d’utilisation, une copie par jour. Les sept dernières restent sur cet appareil.</p>

  <section class="cs-bloc" aria-labelledby="cs-t-maintenant">
    <h3 id="cs-t-maintenant">Dernière copie</h3>
    <p id="cs-derniere"></p>
    <div class="cs-actions"><button type="button" class="primary" data-cs="copier">Faire une copie maintenant</button></div>
    <p class="cs-etat" id="cs-etat-copie" role="status"></p>
  </section>

  <section class="cs-bloc" aria-labelledby="cs-t-liste">
    <h3 id="cs-t-liste">Sur cet appareil</h3>
    <div id="cs-liste" class="cs-liste"></div>
    <div class="cs-actions"><button type="button" data-cs="montrer">Afficher le dossier</button></div>
    <p class="cs-etat" id="cs-etat-liste" role="status"></p>
  </section>

  <section class="cs-bloc" aria-labelledby="cs-t-dossier">
    <h3 id="cs-t-dossier">Dossier externe</h3>
    <p class="cs-note">Un second dossier, sur une clé USB ou un dossier synchronisé, reçoit aussi chaque copie ; les
      trente dernières y sont gardées.</p>
    <p id="cs-dossier" class="cs-dossier"></p>
    <div class="cs-actions">
      <button type="button" data-cs="choisir">Choisir un dossier…</button>
      <button type="button" data-cs="oublier">Oublier ce dossier</button>
    </div>
    <p class="cs-etat" id="cs-etat-dossier" role="status"></p>
  </section>

  <section class="cs-bloc" aria-labelledby="cs-t-mdp">
    <h3 id="cs-t-mdp">Mot de passe des copies</h3>
    <p id="cs-protection"></p>
    <form id="cs-form-mdp" class="cs-mdp" novalidate>
      <label>Nouveau mot de passe
        <input type="password" id="cs-mdp-1" autocomplete="new-password" spellcheck="false"></label>
      <label>Le même, une seconde fois
        <input type="password" id="cs-mdp-2" autocomplete="new-password" spellcheck="false"></label>
      <div class="cs-actions">
        <button type="submit" class="primary" id="cs-mdp-poser">Protéger les copies</button>
        <button type="button" data-cs="retirer">Retirer le mot de passe</button>
      </div>
    </form>
    <p class="cs-note">Le mot de passe chiffre chaque copie, et les copies déjà faites, ici et dans le dossier externe,
      sont aussitôt réécrites chiffrées. Il reste dans le trousseau du système ; sans lui, une copie chiffrée ne
      s’ouvre pas : notez-le.</p>
    <p class="cs-etat" id="cs-etat-mdp" role="status"></p>
  </section>

  <section class="cs-bloc" aria-labelledby="cs-t-maj">
    <h3 id="cs-t-maj">Mises à jour d’Ordalis</h3>
    <div class="cs-actions"><button type="button" data-cs="maj">Rechercher une mise à jour</button></div>
    <p class="cs-etat" id="cs-etat-maj" role="status"></p>
  </section>
</div>`;
  doc.body.appendChild(fond);
  const fenetre = fond.firstElementChild;
  const $ = id => doc.getElementById(id);
  const bouton = nom => fenetre.querySelector('[data-cs="' + nom + '"]');
  const dire = (id, t, erreur) => { const p = $(id); p.textContent = t || ''; p.classList.toggle('cs-erreur', !!erreur); };

  // Une action à la fois par bouton : il reste inactif jusqu'à la fin, la fenêtre dit qu'elle travaille.
  async function occupe(el, travail) {
    if (el.disabled) return;
    el.disabled = true;
    fenetre.setAttribute('aria-busy', 'true');
    try { await travail(); } finally {
      el.disabled = false;
      fenetre.removeAttribute('aria-busy');
    }
  }

  async function majListe() {
    let liste;
    try { liste = await D.copies(); } catch (e) {
      $('cs-liste').innerHTML = '';
      dire('cs-etat-liste', 'Liste des copies illisible : ' + raison(e) + '.', true);
      return;
    }
    liste = Array.isArray(liste) ? liste : [];
    dire('cs-etat-liste', '');
    $('cs-liste').innerHTML = liste.length
      ? html`<table class="cs-table"><caption class="cs-cache">Copies de cet appareil, la plus récente en premier</caption>
<thead><tr><th scope="col">Copie</th><th scope="col" class="cs-num">Taille</th></tr></thead><tbody>${
        liste.map(c => html`<tr><td class="cs-nom">${c.nom}</td><td class="cs-num">${taille(c.taille)}</td></tr>`)}</tbody></table>`
      : html`<p class="cs-vide">Aucune copie sur cet appareil pour l’instant.</p>`;
  }

  let dossierChoisi = null;
  async function majDossier() {
    try { dossierChoisi = await D.dossier(); } catch (e) {
      dossierChoisi = null;
      dire('cs-etat-dossier', 'Dossier externe illisible : ' + raison(e) + '.', true);
    }
    $('cs-dossier').innerHTML = dossierChoisi
      ? html`Dossier choisi : <code>${dossierChoisi}</code>`
      : html`Aucun dossier choisi : les copies restent seulement sur cet appareil.`;
    bouton('choisir').textContent = dossierChoisi ? 'Changer de dossier…' : 'Choisir un dossier…';
    bouton('oublier').hidden = !dossierChoisi;
  }

  async function majProtection() {
    let active = false;
    try { active = await D.protection.active(); } catch (e) { /* compté comme sans mot de passe */ }
    $('cs-protection').textContent = active
      ? 'Les copies sont chiffrées par votre mot de passe.'
      : 'Les copies ne sont pas chiffrées : elles contiennent vos données en clair.';
    $('cs-mdp-poser').textContent = active ? 'Changer le mot de passe' : 'Protéger les copies';
    bouton('retirer').hidden = !active;
  }

  function majDerniere() {
    $('cs-derniere').textContent = texteDerniere(true);
    resume.textContent = texteDerniere(false);
  }

  // Une copie tout de suite, son résultat dit dans `id` ; la liste et la date suivent.
  async function copier(id) {
    dire(id, 'Copie en cours…');
    try {
      dire(id, texteResultat(await D.copierMaintenant()));
    } catch (e) {
      dire(id, 'Copie non faite : ' + raison(e), true);
    }
    majDerniere();
    await majListe();
  }

  // ---- Les actions ----
  bouton('fermer').addEventListener('click', () => fermer());
  bouton('copier').addEventListener('click', ev => occupe(ev.currentTarget, () => copier('cs-etat-copie')));
  bouton('montrer').addEventListener('click', ev => occupe(ev.currentTarget, async () => {
    try { await D.montrer(); dire('cs-etat-liste', ''); } catch (e) {
      dire('cs-etat-liste', 'Le dossier ne s’ouvre pas : ' + raison(e) + '.', true);
    }
  }));
  bouton('choisir').addEventListener('click', ev => occupe(ev.currentTarget, async () => {
    dire('cs-etat-dossier', '');
    let choisi;
    try { choisi = await D.choisirDossier(); } catch (e) {
      dire('cs-etat-dossier', 'Dossier non enregistré : ' + raison(e) + '.', true);
      return;
    }
    if (!choisi) return;  // choix annulé : rien ne change
    await majDossier();
    await copier('cs-etat-dossier');
  }));
  bouton('oublier').addEventListener('click', ev => occupe(ev.currentTarget, async () => {
    try {
      await D.oublierDossier();
      dire('cs-etat-dossier', 'Dossier oublié : les copies déjà écrites y restent.');
    } catch (e) {
      dire('cs-etat-dossier', 'Dossier non oublié : ' + raison(e) + '.', true);
    }
    await majDossier();
    bouton('choisir').focus();
  }));
  $('cs-form-mdp').addEventListener('submit', ev => {
    ev.preventDefault();
    occupe($('cs-mdp-poser'), async () => {
      const un = $('cs-mdp-1'), deuxieme = $('cs-mdp-2');
      const faute = !un.value.trim() ? 'Choisissez un mot de passe.'
        : un.value !== deuxieme.value ? 'Les deux mots de passe diffèrent : tapez-les de nouveau.' : '';
      if (faute) {
        dire('cs-etat-mdp', faute, true);
        (faute.startsWith('Choisissez') ? un : deuxieme).focus();
        return;
      }
      dire('cs-etat-mdp', 'Enregistrement du mot de passe et chiffrement des copies d’avant…');
      let bilan;
      try { bilan = await D.protection.activer(un.value); } catch (e) {
        dire('cs-etat-mdp', 'Mot de passe non enregistré : ' + raison(e), true);
        await majProtection();
        return;
      }
      un.value = '';
      deuxieme.value = '';
      await majProtection();
      const debut = 'Mot de passe enregistré : les copies suivantes seront chiffrées. ' +
        ((bilan && bilan.message) || '');
      dire('cs-etat-mdp', debut + ' Copie en cours…');
      let fin;
      try { fin = texteResultat(await D.copierMaintenant()); } catch (e) { fin = 'Copie non faite : ' + raison(e); }
      dire('cs-etat-mdp', debut + ' ' + fin);
      majDerniere();
      await majListe();
    });
  });
  bouton('retirer').addEventListener('click', ev => occupe(ev.currentTarget, async () => {
    try {
      await D.protection.retirer();
      dire('cs-etat-mdp', 'Mot de passe retiré : les copies suivantes seront en clair. Celles déjà chiffrées le ' +
        'restent, et ne s’ouvrent qu’avec l’ancien mot de passe.');
    } catch (e) {
      dire('cs-etat-mdp', 'Mot de passe non retiré : ' + raison(e), true);
    }
    await majProtection();
    $('cs-mdp-1').focus();
  }));
  bouton('maj').addEventListener('click', ev => occupe(ev.currentTarget, async () => {
    dire('cs-etat-maj', 'Recherche en cours…');
    if (typeof global.ordalisMaj !== 'function') {
      dire('cs-etat-maj', 'Cette édition ne recherche pas de mise à jour.');
      return;
    }
    try {
      const r = await global.ordalisMaj(true);
      dire('cs-etat-maj', !r ? 'Cette édition ne recherche pas de mise à jour.'
        : r.nouvelle ? 'Ordalis ' + r.derniere + ' est disponible (vous avez la ' + r.courante + ').'
          : 'Ordalis est à jour (version ' + r.courante + ').');
    } catch (e) {
      dire('cs-etat-maj', 'La recherche de mise à jour a échoué : ' + raison(e) + '.', true);
    }
  }));

  // ---- Ouvrir, fermer : fenêtre modale ----
  let avant = null;
  const ouverte = () => !fond.hidden;
  function ouvrir() {
    if (ouverte()) return;
    avant = doc.activeElement;
    fond.hidden = false;
    fond.scrollTop = 0;
    doc.body.classList.add('cs-ouverte');
    for (const id of ['cs-etat-copie', 'cs-etat-liste', 'cs-etat-dossier', 'cs-etat-mdp', 'cs-etat-maj']) dire(id, '');
    majDerniere();
    fenetre.focus({ preventScroll: true });
    return Promise.all([majListe(), majDossier(), majProtection()]);
  }
  function fermer() {
    if (!ouverte()) return;
    fond.hidden = true;
    doc.body.classList.remove('cs-ouverte');
    const retour = avant && avant.isConnected ? avant : ouvrirBouton;
    avant = null;
    retour.focus();
  }
  ouvrirBouton.addEventListener('click', ouvrir);
  fond.addEventListener('mousedown', ev => { if (ev.target === fond) fermer(); });

  // Tab et Maj+Tab tournent dans la fenêtre (tournerFocus, etiquettes.js), Échap la ferme d'où que
  // parte la touche, et un focus arrivé derrière le fond revient à la fenêtre.
  doc.addEventListener('keydown', ev => {
    if (!ouverte()) return;
    if (ev.key === 'Escape') {
      ev.preventDefault();
      ev.stopPropagation();
      fermer();
    } else if (ev.key === 'Tab') {
      global.tournerFocus(ev, fenetre);
    }
  }, true);
  doc.addEventListener('focusin', ev => { if (ouverte() && !fenetre.contains(ev.target)) fenetre.focus(); });
})(window);
